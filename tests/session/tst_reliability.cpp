// What must hold when things go wrong around the session: bounded waits
// (a server that never answers, a held set-up lock), connection parameters
// that cannot reach libpq's connection string unquoted or fall back to its
// environment, and secrets that appear in no log, no activity view, no
// command line and no output.

#include "DatabaseTestCase.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "ErrorOf.h"
#include "GlobalLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <optional>

class ReliabilityTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    ReliabilityTest()
        : DatabaseTestCase(QStringLiteral("tst_reliability"))
    {
    }

private:

    static std::unique_ptr<TGlobal_Library> library(const QString &uri) { return TestDatabase::sessionObject(uri); }

    // A superuser session of its own on the test database (to hold the set-up's lock).
    QSqlDatabase adminSession(const QString &connectionName) const
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        admin.setDatabaseName(m_db->name());
        admin.setHostName(TestDatabase::requiredEnv("PGHOST"));
        admin.setPort(TestDatabase::requiredEnv("PGPORT").toInt());
        admin.setUserName(TestDatabase::requiredEnv("PGUSER"));
        return admin;
    }

    static QProcess *startHost(const QMap<QString, QString> &env, const QString &uri)
    {
        auto *host = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NEOGRID_DRIVER"), QStringLiteral("QPSQL"));
        for (auto it = env.begin(); it != env.end(); ++it)
            environment.insert(it.key(), it.value());
        host->setProcessEnvironment(environment);
        host->start(QStringLiteral(NEOGRID_HOST_PATH), {"--library", NEOGRID_MODULE_PATH, "--server", uri, "--user",
                                                       TestDatabase::requiredEnv("NEOGRID_TEST_USER"), "--default-company", "1"});
        return host;
    }

private slots:
    void initTestCase()
    {
        qputenv("NEOGRID_DRIVER", "QPSQL");
    }

    // A server that accepts the connection and never answers: a bounded wait and a clear error.
    void silentServerTimesOut()
    {
        QTcpServer silent; // the kernel completes the handshake; nobody ever answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("postgresql://127.0.0.1:%1/telka").arg(silent.serverPort());
        {
            // The settings hold from the session object's start.
            const EnvOverride limit("NEOGRID_CONNECT_TIMEOUT", "2");
            auto lib = library(address);
            QElapsedTimer clock;
            clock.start();
            const QString error = errorOf([&] { lib->DBXConnection().open(); });
            QVERIFY2(error.contains(QLatin1String("timeout expired")), qPrintable(error));
            QVERIFY2(clock.elapsed() < 30000, "the wait was not bounded");
        }
        const EnvOverride notANumber("NEOGRID_CONNECT_TIMEOUT", "soon");
        auto lib = library(address);
        QVERIFY(errorOf([&] { lib->DBXConnection().open(); }).contains(QStringLiteral("NEOGRID_CONNECT_TIMEOUT deve ser um número de segundos")));
    }

    // Every session waits within its limits: for a lock another session
    // holds on a table the module reads or writes, and for one statement; a
    // clear error says what was waited for. Buffered and streamed reading alike.
    void waitsEndWithinTheirLimits()
    {
        std::optional<EnvOverride> lockLimit(std::in_place, "NEOGRID_LOCK_TIMEOUT", "1");
        const EnvOverride statementLimit("NEOGRID_STATEMENT_TIMEOUT", "2");
        auto lib = library(m_db->uri());
        lib->DBXConnection().open();
        QSqlDatabase admin = adminSession(QStringLiteral("table-lock-holder"));
        QVERIFY(admin.open());
        QSqlQuery hold(admin);
        QVERIFY(hold.exec(QStringLiteral("begin")));
        for (const char *table : {"telka_fis.empresa", "telka_ven.historico_neogrid", "telka.role_secret"})
            QVERIFY(hold.exec(QStringLiteral("lock table %1 in access exclusive mode").arg(QLatin1String(table))));
        for (const bool streamed : {false, true}) {
            for (const char *statement : {"select count(*) from telka_fis.empresa",
                                          "insert into telka_ven.historico_neogrid (id_historico_neogrid) values (-1)"}) {
                DbQuery q(&lib->DBXConnection());
                q.setUniDirectional(streamed && QByteArray(statement).startsWith("select"));
                q.setSql({QLatin1String(statement)});
                QElapsedTimer clock;
                clock.start();
                const QString error = errorOf([&] { QByteArray(statement).startsWith("select") ? q.open() : q.execSql(); });
                QVERIFY2(clock.elapsed() < 10000, statement);
                QVERIFY2(error.startsWith(QStringLiteral("Tempo de espera esgotado: outra sessão mantém bloqueado")), qPrintable(error));
                QVERIFY2(error.contains(QLatin1String("lock timeout")), qPrintable(error));
            }
        }
        // A new session's set-up reads the role's secret: the same bound.
        auto another = library(m_db->uri());
        QElapsedTimer clock;
        clock.start();
        const QString setUp = errorOf([&] { another->DBXConnection().open(); });
        QVERIFY2(clock.elapsed() < 15000, qPrintable(setUp));
        QVERIFY2(setUp.contains(QLatin1String("lock timeout")), qPrintable(setUp));
        QVERIFY(hold.exec(QStringLiteral("rollback")));
        admin.close();

        DbQuery slow(&lib->DBXConnection());
        slow.setSql({QStringLiteral("select pg_sleep(30) as dorme")});
        clock.restart();
        const QString statement = errorOf([&] { slow.open(); });
        QVERIFY2(clock.elapsed() < 10000, qPrintable(statement));
        QVERIFY2(statement.startsWith(QStringLiteral("Tempo limite do comando esgotado (limite NEOGRID_STATEMENT_TIMEOUT).")),
                 qPrintable(statement));

        lockLimit.reset();
        const EnvOverride notSeconds("NEOGRID_LOCK_TIMEOUT", "logo");
        QVERIFY(errorOf([&] { library(m_db->uri())->DBXConnection().open(); })
                    .contains(QStringLiteral("NEOGRID_LOCK_TIMEOUT deve ser um número de segundos de 1 a 3600, não 'logo'.")));
    }

    // Another session holding the set-up's lock: the set-up gives up instead of waiting for ever.
    void heldSetUpLockEndsInAnError()
    {
        m_db->adminExec(QStringLiteral("select 1")); // the admin connection is open before the lock is taken
        QSqlDatabase admin = adminSession(QStringLiteral("lock-holder"));
        QVERIFY(admin.open());
        QSqlQuery hold(admin);
        QVERIFY(hold.exec(QStringLiteral("select pg_advisory_lock(hashtext('telka.set_role'))")));
        auto lib = library(m_db->uri());
        const QString error = errorOf([&] { lib->DBXConnection().open(); });
        QVERIFY(hold.exec(QStringLiteral("select pg_advisory_unlock_all()")));
        admin.close();
        QVERIFY2(error.contains(QLatin1String("lock timeout")), qPrintable(error));
        QVERIFY(!lib->DBXConnection().isOpen());
        lib->DBXConnection().open(); // once the lock is free
        QVERIFY(lib->DBXConnection().isOpen());
    }

    // Only the set-up routine is the role's door; a membership never outlives it.
    void roleRoutinesCannotBeMisused()
    {
        auto c = m_db->connection(false);
        DbQuery direct(c.get());
        direct.setSql({QStringLiteral("select telka.role_grant_checked('TELKA_USER', :p)")});
        direct.paramByName(QStringLiteral("p")).setText(TestDatabase::requiredEnv("NEOGRID_ROLE_PASSWORD"));
        QVERIFY(errorOf([&] { direct.open(); }).contains(QLatin1String("may be called only by telka.set_role")));

        auto withRole = m_db->connection();
        withRole->open();
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from pg_auth_members m join pg_roles r on r.oid = m.roleid"
                                                 " where r.rolname = 'telka_user'"))
                     .toInt(),
                 0);
        DbQuery setRole(c.get());
        setRole.setSql({QStringLiteral("set role telka_user")});
        QVERIFY(errorOf([&] { setRole.execSql(); }).contains(QLatin1String("permission denied")));
    }

    void connectionParametersAreChecked()
    {
        DbConnection empty;
        empty.setDriverName(QStringLiteral("QPSQL"));
        QVERIFY(errorOf([&] { empty.open(); }).contains(QStringLiteral("O banco de dados ou o usuário da conexão não foi informado")));

        // A value with quotes and blanks stays one value; it cannot add options of its own.
        auto c = m_db->connection();
        c->setDatabaseName(m_db->uri() + QStringLiteral("?application_name=a'b%20host%3D10.0.0.1"));
        c->open();
        DbQuery name(c.get());
        name.setSql({QStringLiteral("select current_setting('application_name')")});
        name.open();
        QCOMPARE(name.field(0).asString(), QStringLiteral("a'b host=10.0.0.1"));

        // Other parameters than those it is open with are noticed (a second DBSyncXE reconnects with them).
        QVERIFY(!c->parametersChangedSinceOpen());
        c->setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("5"));
        QVERIFY(c->parametersChangedSinceOpen());

        auto semicolon = m_db->connection();
        semicolon->setDatabaseName(m_db->uri() + QStringLiteral("?application_name=a%3Bb"));
        QVERIFY(errorOf([&] { semicolon->open(); }).contains(QStringLiteral("não pode conter ';'")));
    }

    // Both passwords, the right and a wrong role password, in none of: the
    // server's log with every statement logged, the activity view while the
    // set-up runs, the host's command line, what the module printed.
    void secretsAppearNowhere()
    {
        const QString loginPassword = TestDatabase::requiredEnv("NEOGRID_PASSWORD");
        const QString rolePassword = TestDatabase::requiredEnv("NEOGRID_ROLE_PASSWORD");
        const QString wrongPassword = QStringLiteral("WRONGROLEPASSWORD42");
        QFile log(TestDatabase::requiredEnv("NEOGRID_TEST_SERVER_LOG"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(log.size());
        m_db->adminExec(QStringLiteral("alter system set log_statement = 'all'"));
        m_db->adminExec(QStringLiteral("select pg_reload_conf()"));

        // A good session, held at the set-up's lock while the activity view and its command line are read.
        QSqlDatabase admin = adminSession(QStringLiteral("secrets-admin"));
        QVERIFY(admin.open());
        QSqlQuery q(admin);
        QVERIFY(q.exec(QStringLiteral("select pg_advisory_lock(hashtext('telka.set_role'))")));
        std::unique_ptr<QProcess> good(startHost({}, m_db->uri()));
        QVERIFY(good->waitForStarted());
        QStringList seen;
        for (int sample = 0; sample < 20; ++sample) {
            QTest::qWait(50);
            QVERIFY(q.exec(QStringLiteral("select coalesce(string_agg(query, ' | '), '') from pg_stat_activity")));
            QVERIFY(q.next());
            seen << q.value(0).toString();
        }
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(good->processId()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        seen << QString::fromUtf8(cmdline.readAll());
        QVERIFY2(seen.join(QString()).contains(QLatin1String("telka.set_role")), "the set-up was not seen waiting");
        QVERIFY(q.exec(QStringLiteral("select pg_advisory_unlock_all()")));
        QVERIFY(good->waitForFinished(30000));
        QCOMPARE(good->exitCode(), 0);
        seen << QString::fromUtf8(good->readAllStandardOutput() + good->readAllStandardError());

        // A failing session: the wrong role password.
        std::unique_ptr<QProcess> failing(startHost({{"NEOGRID_ROLE_PASSWORD", wrongPassword}}, m_db->uri()));
        QVERIFY(failing->waitForFinished(30000));
        QCOMPARE(failing->exitCode(), 1);
        const QString failure = QString::fromUtf8(failing->readAllStandardOutput() + failing->readAllStandardError());
        QVERIFY2(failure.contains(QLatin1String("ORA-01979")), qPrintable(failure));
        seen << failure;

        m_db->adminExec(QStringLiteral("alter system reset log_statement"));
        m_db->adminExec(QStringLiteral("select pg_reload_conf()"));
        admin.close();
        QTest::qWait(200); // the server writes its log lines
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QLatin1String("telka.set_role")), "statements were not logged");
        seen << logged;
        const QString everything = seen.join(QLatin1Char('\n'));
        for (const QString &secret : {loginPassword, rolePassword, wrongPassword}) {
            const int at = everything.indexOf(secret);
            QVERIFY2(at < 0, qPrintable(QStringLiteral("a password appeared: ...%1...").arg(everything.mid(std::max(0, at - 200), 260))));
        }
    }
};

QTEST_GUILESS_MAIN(ReliabilityTest)
#include "tst_reliability.moc"
