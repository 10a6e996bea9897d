#pragma once

#include "DbConnection.h"
#include "DbQuery.h"
#include "SqlDialect.h"

// The benchmarks' own session on the stand-in: QPSQL as the module's login
// user (password NEOGRID_PASSWORD), the application role enabled
// (NEOGRID_ROLE_PASSWORD). Throws DbError.
inline void openStandIn(DbConnection &connection, const QString &uri, const QString &user)
{
    connection.setDriverName(QStringLiteral("QPSQL"));
    connection.setDatabaseName(uri);
    connection.setUserName(user);
    connection.setPassword(qEnvironmentVariable("NEOGRID_PASSWORD"));
    connection.setAfterConnect([](DbConnection &c) {
        DbQuery role(&c);
        role.setSecret(true);
        role.setSql({c.dialect().enableRole(QStringLiteral("TELKA_USER"), QString())});
        role.paramByName(QStringLiteral("role_password")).setText(qEnvironmentVariable("NEOGRID_ROLE_PASSWORD"));
        role.execSql();
    });
    connection.open();
}
