#include "OracleKinds.h"

#include "OracleDialect.h"
#include "OracleDriver.h"
#include "ServerWaitWatch.h"
#include "SqlDialect.h"

#include <QSqlDatabase>

#include <algorithm>

namespace {

const SqlDialect &oracleDialect()
{
    static const OracleDialect dialect;
    return dialect;
}

void setDatabaseOnly(QSqlDatabase &db, const QString &database)
{
    db.setDatabaseName(database);
    db.setHostName(QString());
    db.setPort(-1);
}

} // namespace

const SqlDialect &OracleKind::dialect() const
{
    return oracleDialect();
}

void OracleKind::makeAvailable() const
{
    OracleDriver::registerDriver(name());
}

DriverKind::CurrentText OracleKind::currentText() const
{
    return &OracleDriver::currentText;
}

void OracleKind::configure(QSqlDatabase &db, const ConnectSettings &settings) const
{
    setDatabaseOnly(db, settings.database);
    QString options;
    if (settings.connectTimeout > 0)
        options += QStringLiteral("CONNECT_TIMEOUT=%1;").arg(settings.connectTimeout);
    // One round trip may last the statement limit plus the dead-peer limit,
    // as the watch allows: the server's own limits come first.
    // The client takes a call timeout of a day at most; a longer limit is the watch's alone.
    constexpr qint64 kLongestCallTimeoutMs = 86400000;
    if (settings.serverWaitSeconds > 0)
        options += QStringLiteral("CALL_TIMEOUT=%1;").arg(std::min(qint64(settings.serverWaitSeconds) * 1000, kLongestCallTimeoutMs));
    db.setConnectOptions(options);
}

std::unique_ptr<ServerWaitWatch> OracleKind::sessionOpened(const QSqlDatabase &db, int serverWaitSeconds) const
{
    dpiConn *session = OracleDriver::connectionHandle(db);
    if (!session)
        return nullptr;
    // A break reaches the server through the session's own network path; a
    // network that swallows it is ended by the client's call timeout.
    const auto interrupt = [session] { OracleDriver::breakCall(session); };
    return std::make_unique<ServerWaitWatch>(interrupt, interrupt, serverWaitSeconds);
}

const SqlDialect &QociKind::dialect() const
{
    return oracleDialect();
}

void QociKind::configure(QSqlDatabase &db, const ConnectSettings &settings) const
{
    setDatabaseOnly(db, settings.database);
    db.setConnectOptions(dialect().connectOptions());
}
