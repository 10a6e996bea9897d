#pragma once

#include <QSqlError>
#include <QString>

struct dpiContext;
struct dpiErrorInfo;

// ODPI's and Oracle's errors as the module words driver errors: what the
// driver was doing in Portuguese, then the database's own text with its ORA-
// code, which stays the native code so that the data layer can tell a lock
// wait or a cancelled call from other failures.
namespace OracleErrors {

/// The user's message when the Oracle client library cannot be loaded, is
/// of the other bitness or is too old: the library, the bitness the module
/// needs, the system's reason and what to install.
QString clientLoadMessage(const dpiErrorInfo &error);

/// An error of a failed call.
QSqlError sqlError(const dpiErrorInfo &error, const QString &doing, QSqlError::ErrorType type);

/// The error of the last failed call on this thread.
QSqlError lastError(const dpiContext *context, const QString &doing, QSqlError::ErrorType type);

/// The native code of an error: "ORA-01013", "DPI-1067".
QString nativeCode(const dpiErrorInfo &error);

} // namespace OracleErrors
