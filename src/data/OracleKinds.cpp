#include "OracleKinds.h"

#include "OracleDriver.h"
#include "ServerWaitWatch.h"
#include "SqlDialect.h"

#include <QSqlDatabase>

#include <algorithm>

namespace {

void setDatabaseOnly(QSqlDatabase &db, const QString &database)
{
    db.setDatabaseName(database);
    db.setHostName(QString());
    db.setPort(-1);
}

} // namespace

const SqlDialect &OracleKind::dialect() const
{
    return SqlDialect::oracle();
}

void OracleKind::makeAvailable() const
{
    OracleDriver::registerDriver();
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
    return session ? ServerWaitWatch::forOracle(session, serverWaitSeconds) : nullptr;
}

const SqlDialect &QociKind::dialect() const
{
    return SqlDialect::oracle();
}

void QociKind::configure(QSqlDatabase &db, const ConnectSettings &settings) const
{
    setDatabaseOnly(db, settings.database);
    db.setConnectOptions(dialect().connectOptions());
}
