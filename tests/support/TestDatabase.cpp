#include "TestDatabase.h"

#include "DbError.h"
#include "DbQuery.h"
#include "DriverKind.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {

// Says why on the test's output (Qt Test only reports "unhandled exception") and stops the test.
[[noreturn]] void fail(const QString &message)
{
    qCritical("%s", qPrintable(message));
    throw std::runtime_error(message.toStdString());
}

QSqlDatabase adminDatabase(const QString &connectionName, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                             : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(TestDatabase::requiredEnv("PGHOST"));
    db.setPort(TestDatabase::requiredEnv("PGPORT").toInt());
    db.setUserName(TestDatabase::requiredEnv("PGUSER"));
    db.setDatabaseName(database);
    if (!db.isOpen() && !db.open())
        fail(QStringLiteral("cannot reach the test server: ") + db.lastError().text());
    return db;
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql + QLatin1String(": ") + q.lastError().text());
}

} // namespace

QString TestDatabase::requiredEnv(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        fail(QLatin1String(name) + QLatin1String(" is not set: run the tests through scripts/test.sh, which starts the test server"));
    }
    return value;
}

TestDatabase::TestDatabase(const QString &name)
    : m_name(name.toLower())
    , m_adminConnection(QStringLiteral("test-admin-") + name)
{
    const QString templ = requiredEnv("NEOGRID_TEST_TEMPLATE");
    {
        QSqlDatabase server = adminDatabase(m_adminConnection + QLatin1String("-server"), QStringLiteral("postgres"));
        exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        exec(server, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templ));
        // A copy does not take the template's own settings (ALTER DATABASE ... SET): carry them over.
        QSqlQuery settings(server);
        if (!settings.exec(QStringLiteral("select unnest(s.setconfig) from pg_db_role_setting s join pg_database d"
                                          " on d.oid = s.setdatabase where d.datname = '%1' and s.setrole = 0")
                               .arg(templ)))
            fail(QStringLiteral("cannot read the template's settings: ") + settings.lastError().text());
        QStringList assignments;
        while (settings.next())
            assignments << settings.value(0).toString();
        for (const QString &assignment : assignments) {
            const QString key = assignment.section(QLatin1Char('='), 0, 0);
            const QString value = assignment.section(QLatin1Char('='), 1);
            exec(server, QStringLiteral("ALTER DATABASE %1 SET %2 = '%3'").arg(m_name, key, value));
        }
        server.close();
    }
    QSqlDatabase::removeDatabase(m_adminConnection + QLatin1String("-server"));
}

TestDatabase::~TestDatabase()
{
    if (QSqlDatabase::contains(m_adminConnection)) {
        QSqlDatabase::database(m_adminConnection, false).close();
        QSqlDatabase::removeDatabase(m_adminConnection);
    }
    try {
        {
            QSqlDatabase server = adminDatabase(m_adminConnection + QLatin1String("-server"), QStringLiteral("postgres"));
            exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
            server.close();
        }
        QSqlDatabase::removeDatabase(m_adminConnection + QLatin1String("-server"));
    } catch (const std::exception &) {
        // the server went away first; nothing left to clean
    }
}

std::unique_ptr<TGlobal_Library> TestDatabase::sessionObject(const QString &uri)
{
    auto lib = std::make_unique<TGlobal_Library>(DeploymentSettings::fromEnvironment());
    DbConnection &c = lib->DBXConnection();
    c.setDatabaseName(uri);
    c.setUserName(requiredEnv("NEOGRID_TEST_USER"));
    c.setPassword(requiredEnv("NEOGRID_PASSWORD"));
    return lib;
}

QString TestDatabase::uri() const
{
    return QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(requiredEnv("NEOGRID_TEST_PORT"), m_name);
}

void TestDatabase::adminExec(const QString &sql) const
{
    exec(adminDatabase(m_adminConnection, m_name), sql);
}

void TestDatabase::setUserPermissions(int noInsert, int noUpdate, int noDelete) const
{
    adminExec(QStringLiteral("delete from telka.usuario_permissao;"
                             "insert into telka.usuario_permissao values ('%1', %2, %3, %4)")
                  .arg(requiredEnv("NEOGRID_TEST_USER"))
                  .arg(noInsert)
                  .arg(noUpdate)
                  .arg(noDelete));
}

QVariant TestDatabase::adminValue(const QString &sql) const
{
    QSqlQuery q(adminDatabase(m_adminConnection, m_name));
    if (!q.exec(sql) || !q.next())
        fail(sql + QLatin1String(": ") + q.lastError().text());
    return q.value(0);
}

std::unique_ptr<DbConnection> TestDatabase::connection(bool enableRole) const
{
    auto c = std::make_unique<DbConnection>();
    c->setDriverName(QStringLiteral("QPSQL"));
    c->setDatabaseName(uri());
    c->setUserName(requiredEnv("NEOGRID_TEST_USER"));
    c->setPassword(requiredEnv("NEOGRID_PASSWORD"));
    if (enableRole) {
        const QString rolePassword = requiredEnv("NEOGRID_ROLE_PASSWORD");
        // As the module's session set-up does: the password bound by libpq
        // itself, never written into a statement's text (another suite
        // running meanwhile samples pg_stat_activity for secrets).
        c->setAfterConnect([rolePassword](DbConnection &conn) { conn.kind().enableRole(conn, QStringLiteral("TELKA_USER"), rolePassword); });
    }
    return c;
}
