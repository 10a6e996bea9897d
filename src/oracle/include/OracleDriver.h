#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

class QByteArrayView;
class QSqlDatabase;
class QSqlResult;
struct dpiConn;

// The module's own Oracle driver: a Qt SQL driver on ODPI-C, built into the
// module, so that no plugin file can go missing. It loads the Oracle client
// of the ERP (oci.dll on Windows, libclntsh.so elsewhere) when it first
// connects, never at build time.
namespace OracleDriver {

/// An exact decimal bound as Oracle NUMBER from its plain text ("-12345678901234567.89"),
/// whatever the session's NLS numeric characters.
struct NumberText
{
    QByteArray text;
};

/// Makes the driver known to Qt SQL in this process under `name` (its
/// kind's: DriverKind); safe to call again and from any thread.
void registerDriver(const QString &name);

/// ODPI's connection under an open connection of this driver, or null for any other.
dpiConn *connectionHandle(const QSqlDatabase &database);

/// Asks the call running on `connection` to stop (from another thread): it
/// fails with ORA-01013. Returns false when the client could not send the break.
bool breakCall(dpiConn *connection) noexcept;

/// Whether the Oracle client library can be loaded: empty when it can,
/// otherwise the message a user reads (what is missing, what to install).
QString clientProblem();

/// The current row's value of `column` in `result` (a query of this driver)
/// as Oracle's client handed it over, without a copy: a NUMBER's plain digits
/// ("-12.5", `number` set) or a text's UTF-8. False for NULL, for every other
/// type and for another driver's result: the caller then takes the value.
bool currentText(const QSqlResult *result, int column, QByteArrayView *text, bool *number);

/// Gives back what the driver holds of the Oracle client, once every
/// connection is closed: before the module is unloaded (LibExit).
void releaseClient();

/// The loaded client's version ("19.3.0.0.0"), empty when none is loaded.
QString clientVersion();

/// The version of the server `connection` is attached to ("19.3.0.0.0"), empty when the client cannot say.
QString serverVersion(dpiConn *connection);

} // namespace OracleDriver

Q_DECLARE_METATYPE(OracleDriver::NumberText)
