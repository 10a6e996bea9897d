#pragma once

#include <QString>

// Qt's SQL drivers say in English what they were doing when the database
// refused ("QPSQL: Unable to create query"); the module's users read
// Brazilian Portuguese. The database's own message that follows stays as the
// server wrote it.
namespace DriverWording {

/// `driverText` ("QPSQL: Unable to create query") with the driver's words in
/// Portuguese; a text the table does not know comes back unchanged.
QString portuguese(const QString &driverText);

} // namespace DriverWording
