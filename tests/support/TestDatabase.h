#pragma once

#include "DbConnection.h"
#include "GlobalLibrary.h"

#include <QString>

#include <memory>

// A fresh database on the test server for one test executable, made from the
// stand-in template that scripts/test.sh loads, and dropped again at the end.
//
// The server is found through the environment that scripts/test.sh exports:
// PGHOST (socket folder) and PGPORT for the trusted superuser, and
// NEOGRID_TEST_USER, NEOGRID_PASSWORD and NEOGRID_ROLE_PASSWORD for the
// module's login user. A missing setting throws: a test never skips quietly.
class TestDatabase
{
public:
    /// Creates database `name` from the template (dropping an older one of that name).
    explicit TestDatabase(const QString &name);
    ~TestDatabase();

    QString name() const { return m_name; }
    /// postgresql://127.0.0.1:PORT/NAME, for the module's login user over TCP.
    QString uri() const;

    /// Runs statements as the superuser on this database (fixture data).
    void adminExec(const QString &sql) const;
    /// Reads one value as the superuser.
    QVariant adminValue(const QString &sql) const;
    /// The login user's permission flags (1: not permitted), as the host's
    /// package functions read them.
    void setUserPermissions(int noInsert, int noUpdate, int noDelete) const;

    /// A QPSQL connection of the module's login user, not yet open; with
    /// `enableRole` its after-connect hook enables the application role.
    std::unique_ptr<DbConnection> connection(bool enableRole = true) const;

    /// A session object whose shared connection (not yet open) goes to `uri` as the module's login user.
    static std::unique_ptr<TGlobal_Library> sessionObject(const QString &uri);

    static QString requiredEnv(const char *name);

private:
    QString m_name;
    QString m_adminConnection;
};
