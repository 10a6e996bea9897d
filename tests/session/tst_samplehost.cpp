// End to end: the sample host loads the built module library and calls its
// exports against the stand-in database.

#include "DatabaseTestCase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Runs the host program as a separate process for each case and judges it by exit code and
// captured output. The tests go through run(), which adds the library, server and user arguments
// and passes environment changes to the child alone, so no test has to restore anything. They
// expect 0 for a finished run, 1 for an error reported while the host works, and 2 for a command
// line it refuses. What they share is the private database the base class makes before the first
// test.
class SampleHostTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    SampleHostTest()
        : DatabaseTestCase(QStringLiteral("tst_samplehost"))
    {
    }

private:

    // Negative exit codes come from run(), not from the host: -1 when it did not finish, -2 when
    // it crashed. A comparison with 0, 1 or 2 therefore fails on either.
    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };

    Run run(const QStringList &extraArgs, const QString &uri, const QMap<QString, QString> &env = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NEOGRID_DRIVER"), QStringLiteral("QPSQL"));
        // Inserted after the default driver so that an entry in env wins: NEOGRID_DRIVER=QFOO
        // replaces QPSQL.
        for (auto it = env.begin(); it != env.end(); ++it)
            environment.insert(it.key(), it.value());
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(NEOGRID_HOST_PATH),
                   QStringList{"--library", NEOGRID_MODULE_PATH, "--server", uri, "--user",
                               TestDatabase::requiredEnv("NEOGRID_TEST_USER")} + extraArgs);
        // False after 60 seconds, but also when the program could not be started. A host still
        // running is killed when the QProcess goes out of scope.
        if (!host.waitForFinished(60000))
            return {-1, QString(), QStringLiteral("the host did not finish")};
        return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2,
                QString::fromUtf8(host.readAllStandardOutput()), QString::fromUtf8(host.readAllStandardError())};
    }

private slots:
    void connectsSetsACompanyAndExits()
    {
        const Run r = run({"--default-company", "1", "--set-company", "5"}, m_db->uri());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("working company 5")));
    }

    // A host with a Qt application of its own but no widgets: the module reuses it and does not abort.
    void hostWithACoreApplication()
    {
        const Run r = run({"--qt-application", "core", "--set-company", "7"}, m_db->uri());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("working company 7")));
    }

    void failuresEndWithTheMessage_data()
    {
        // An empty uri means the test's own database and an empty variable means no change to the
        // environment. The message is a regular expression, hence the escaped dots and
        // parentheses.
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QString() << "NEOGRID_PASSWORD" << "wrong" << "password authentication failed";
        QTest::newRow("wrong role password") << QString() << "NEOGRID_ROLE_PASSWORD" << "WRONGROLEPASSWORD" << "ORA-01979";
        QTest::newRow("unreachable server") << "postgresql://127.0.0.1:1/telka" << QString() << QString() << "QPSQL: Não foi possível [^:]+: connection to server at \"127\\.0\\.0\\.1\", port 1 failed";
        QTest::newRow("unknown driver") << QString() << "NEOGRID_DRIVER" << "QFOO" << "Driver de banco de dados 'QFOO' não suportado";
        // The default driver, the module's own Oracle one, on a machine without an Oracle client.
        QTest::newRow("no Oracle client") << QString() << "NEOGRID_DRIVER" << "ORACLE"
                                          << "Não foi possível carregar o cliente Oracle \\(libclntsh\\.so, 64 bits\\): a biblioteca não foi encontrada";
    }

    void failuresEndWithTheMessage()
    {
        QFETCH(QString, uri);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QMap<QString, QString> env;
        if (!variable.isEmpty())
            env.insert(variable, value);
        const Run r = run({}, uri.isEmpty() ? m_db->uri() : uri, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QRegularExpression(message).match(r.err).hasMatch(), qPrintable(r.err)); // a pattern
        // The prefix names the call that failed, so the same database message from another step
        // would not pass.
        QVERIFY(r.err.contains(QLatin1String("neogrid-host: DBSyncXE:")));
    }

    void passwordNeverOnTheCommandLine()
    {
        const Run r = run({"--password", "x"}, m_db->uri());
        QCOMPARE(r.exitCode, 2);
    }

    // A host whose Qt application has no widgets gets an error, not a crash, when it asks for the console.
    void consoleInAHostWithoutWidgets()
    {
        const Run r = run({"--qt-application", "core", "--console", "modal"}, m_db->uri());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("neogrid-host: Ex_F_IntegracaoNeoGridReridedi: A aplicação Qt do sistema não tem suporte a janelas")),
                 qPrintable(r.err));
        // An unknown console mode is a command line error, so it ends with 2 and not with the 1 of
        // the run above.
        QCOMPARE(run({"--console", "sideways"}, m_db->uri()).exitCode, 2);
    }

    // The text starts with a digit, so a conversion that stops at the first other character would
    // take it for company 5.
    void companyThatIsNoNumberIsRefused()
    {
        const Run r = run({"--set-company", "5x"}, m_db->uri());
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("--set-company '5x' is not a number")), qPrintable(r.err));
    }
};

// The host is a process of its own, so the test itself needs no more than a core application.
QTEST_GUILESS_MAIN(SampleHostTest)
#include "tst_samplehost.moc"
