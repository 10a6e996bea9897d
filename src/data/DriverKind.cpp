#include "DriverKind.h"

#include "DbError.h"
#include "DbQuery.h"
#include "RowSource.h"
#include "ServerWaitWatch.h"
#include "SqlDialect.h"

// What a driver does unless its kind says otherwise: no watch, no stream of
// its own, and the session's statements run as the dialect spells them.

std::unique_ptr<ServerWaitWatch> DriverKind::sessionOpened(const QSqlDatabase &, int) const
{
    return nullptr;
}

std::unique_ptr<RowSource> DriverKind::streamedRows(DbConnection &, const QString &, const ParsedSql &,
                                                    const QVector<const DbParam *> &, const DescribeColumns &) const
{
    return nullptr;
}

void DriverKind::enableRole(DbConnection &connection, const QString &role, const QString &password) const
{
    // The role statement takes no bind: its text, which holds the password, is never traced.
    DbQuery query(&connection);
    query.setSecret(true);
    query.setSql({dialect().enableRole(role, password)});
    query.execSql();
}

bool DriverKind::tryTakeRunLock(DbConnection &connection, int company) const
{
    DbQuery take(&connection);
    take.setSql({dialect().takeRunLock()});
    take.paramByName(QStringLiteral("empresa")).setFloat(company);
    try {
        take.execSql();
    } catch (const DbError &e) {
        if (e.message().contains(QLatin1String(SqlDialect::kRunLockBusy)))
            return false;
        throw;
    }
    return true;
}

void DriverKind::releaseRunLock(DbConnection &connection, int company) const
{
    DbQuery release(&connection);
    release.setSql({dialect().releaseRunLock()});
    release.paramByName(QStringLiteral("empresa")).setFloat(company);
    release.execSql();
}
