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

/// What the session waited for when the server ended a statement by one of
/// the module's wait limits (SQLSTATE 55P03: a lock another session holds;
/// 57014 by the statement timeout) or cancelled it on request (57014 too: a
/// stop of the process, an administrator), as the start of the message;
/// empty for any other error.
QString whyServerEndedStatement(const QString &sqlState, const QString &serverText);

/// Why a connection could not be made, in a sentence of the module's own
/// (what failed, what to check), to precede the database client's text:
/// libpq has no Brazilian Portuguese catalogue, and Oracle's client answers
/// in its own language settings.
/// Empty when the client said nothing (the driver's own message says it all).
QString whyConnectionFailed(const QString &nativeCode, const QString &clientText);

/// A notice or warning the database server sent outside any statement's
/// answer ("FATAL:  terminating connection due to administrator command"
/// on an idle session, a WARNING when another server process crashed), in
/// a sentence of the module's own followed by the server's text on one line.
/// `severity` is the server's untranslated one (WARNING, FATAL...).
QString serverNotice(const QString &severity, const QString &sqlState, const QString &serverText);

} // namespace DriverWording
