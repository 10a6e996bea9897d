// neogrid-export, the command-line tool of automatic runs.

#include "AnsiCodePage.h"
#include "DatabaseTestCase.h"
#include "EnglishWords.h"
#include "SellOutFixture.h"
#include "StallingProxy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

class ExportToolTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    ExportToolTest()
        : DatabaseTestCase(QStringLiteral("tst_exporttool"))
    {
    }

private:
    QTemporaryDir m_dir;

    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };

    // The tool started on `args`, on QPSQL, under `locale` (empty: the
    // test's own) with `settings` in its environment; no terminal on its input.
    void startTool(QProcess &tool, const QStringList &args, const QMap<QString, QString> &settings = {},
                   const QString &locale = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NEOGRID_DRIVER"), QStringLiteral("QPSQL"));
        if (!locale.isEmpty())
            env.insert(QStringLiteral("LC_ALL"), locale);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        tool.setProcessEnvironment(env);
        tool.setStandardInputFile(QProcess::nullDevice());
        tool.start(QStringLiteral(NEOGRID_EXPORT_PATH), args);
    }

    QStringList withConnection(const QStringList &args) const
    {
        return QStringList{"--db", m_db->uri(), "--user", TestDatabase::requiredEnv("NEOGRID_TEST_USER")} + args;
    }

    Result run(const QStringList &args, bool connected = true, const QString &locale = QString(),
               const QMap<QString, QString> &settings = {})
    {
        QProcess tool;
        startTool(tool, connected ? withConnection(args) : args, settings, locale);
        if (!tool.waitForFinished(120000))
            return {-1, QString(), QStringLiteral("did not finish")};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -2, QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // A table locked by an administrator's session until release() or the end of the scope.
    class TableLock
    {
    public:
        TableLock(const TestDatabase &db, const QString &table)
            : m_name(QStringLiteral("lock-") + table)
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            admin.setDatabaseName(db.name());
            admin.setHostName(TestDatabase::requiredEnv("PGHOST"));
            admin.setPort(TestDatabase::requiredEnv("PGPORT").toInt());
            admin.setUserName(TestDatabase::requiredEnv("PGUSER"));
            m_held = admin.open();
            QSqlQuery hold(admin);
            m_held = m_held && hold.exec(QStringLiteral("begin"))
                && hold.exec(QStringLiteral("lock table %1 in access exclusive mode").arg(table));
        }
        ~TableLock()
        {
            release();
            QSqlDatabase::removeDatabase(m_name);
        }
        bool held() const { return m_held; }
        void release()
        {
            QSqlDatabase admin = QSqlDatabase::database(m_name, false);
            if (admin.isOpen())
                QSqlQuery(admin).exec(QStringLiteral("rollback"));
            admin.close();
        }

    private:
        QString m_name;
        bool m_held = false;
    };

    // Until a session of the database waits on a lock (the run reached the
    // table a test holds), for at most 30 s.
    bool runWaitsOnALock() const
    {
        QElapsedTimer clock;
        clock.start();
        while (m_db->adminValue("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                "and datname = current_database()").toInt() == 0) {
            if (clock.elapsed() > 30000)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    void setFolder(int company, const QString &folder)
    {
        m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1' where codigo_empresa = %2")
                            .arg(folder)
                            .arg(company));
    }

private slots:
    void initTestCase()
    {
        SellOutFixture::load(*m_db);
        for (int company : {7, 8, 123}) {
            QVERIFY(QDir().mkpath(m_dir.filePath(QString::number(company))));
            m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1' where codigo_empresa = %2")
                                .arg(m_dir.filePath(QString::number(company)))
                                .arg(company));
        }
    }

    void init()
    {
        for (int company : {7, 8, 123})
            setFolder(company, m_dir.filePath(QString::number(company)));
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withConnection");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing options") << QStringList{"--company", "7"} << false << "--db e --user são obrigatórios";
        QTest::newRow("invalid date") << QStringList{"--from", "2024-02-30"} << true << "--from '2024-02-30' não é uma data";
        QTest::newRow("final before initial") << QStringList{"--from", "2024-03-31", "--to", "2024-03-01"} << true
                                              << "a data final 2024-03-01 é anterior à data inicial 2024-03-31";
        QTest::newRow("company not a number") << QStringList{"--company", "sete"} << true << "não é um código de empresa";
        QTest::newRow("company minus zero") << QStringList{"--company", "-0"} << true << "--company '-0' não é um código de empresa";
        QTest::newRow("company beyond the column") << QStringList{"--company", "10000"} << true << "não é um código de empresa";
        QTest::newRow("company and a line break") << QStringList{"--company", "12\n"} << true << "não é um código de empresa";
        QTest::newRow("default company not a number") << QStringList{"--default-company", "abc"} << true << "--default-company 'abc' não é";
        QTest::newRow("default company nan") << QStringList{"--default-company", "nan"} << true << "--default-company 'nan' não é";
        QTest::newRow("default company inf") << QStringList{"--default-company", "inf"} << true << "--default-company 'inf' não é";
        QTest::newRow("no jobs") << QStringList{"--jobs", "0"} << true << "--jobs '0' não é um número de 1 a 32";
        QTest::newRow("date with a time") << QStringList{"--from", "2026-12-01T10:00"} << true << "--from '2026-12-01T10:00' não é uma data";
        QTest::newRow("password option") << QStringList{"--password", "x"} << true << "opção desconhecida '--password'";
        QTest::newRow("option without its value") << QStringList{"--jobs"} << true << "falta o valor de '--jobs'";
        QTest::newRow("help with a value") << QStringList{"--help=1"} << false << "a opção '--help' não aceita valor";
        QTest::newRow("short help with a value") << QStringList{"-h=1"} << false << "não aceita valor";
        QTest::newRow("negative year") << QStringList{"--from", "-4713-01-01"} << true << "--from '-4713-01-01' não é uma data";
        QTest::newRow("year minus one") << QStringList{"--to", "-0001-01-01"} << true << "--to '-0001-01-01' não é uma data";
        QTest::newRow("year zero") << QStringList{"--from", "0000-01-01"} << true << "--from '0000-01-01' não é uma data";
        QTest::newRow("company twice") << QStringList{"--company", "1", "--company", "2"} << true << "--company dado mais de uma vez";
        // An address libpq would read in part, connecting to its default or to PGHOST/PGPORT instead.
        for (const char *db : {"postgresql://127.0.0.1:99999/telka", "postgresql://127.0.0.1:56123x/telka", "postgresql://[::1:56123/telka"})
            QTest::newRow(db) << QStringList{"--db", db, "--user", "x"} << false << "--db: endereço de banco de dados inválido";
    }

    void badUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, withConnection);
        QFETCH(QString, message);
        const Result r = run(args, withConnection);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QString words = r.err; // the options keep their names; every other word is Portuguese
        words.remove(QRegularExpression(QStringLiteral("'-[^']*'|--?[a-z-]+")));
        QVERIFY2(englishWords(words).isEmpty(), qPrintable(r.err));
    }

    void helpIsPortuguese()
    {
        const Result r = run({"--help"}, false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("uso: neogrid-export --db NOME --user NOME")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("--from AAAA-MM-DD")) && r.out.contains(QLatin1String("-h, --help")), qPrintable(r.out));
        // the options keep their names; every other word is Portuguese
        QString text = r.out;
        text.remove(QRegularExpression(QStringLiteral("--?[a-z-]+")));
        QVERIFY2(englishWords(text).isEmpty(), qPrintable(englishWords(text).join(QLatin1Char(' '))));
    }

    void oneCompanySucceeds()
    {
        const Result r = run({"--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("empresa 123\t%1\tok\n").arg(m_dir.filePath("123"))), qPrintable(r.out));
        QCOMPARE(SellOutFixture::fileBytes(m_dir.filePath("123/12_ACC_CADSITE_20240331.txt")),
                 SellOutFixture::expectedBytes("12_ACC_CADSITE_20240331.txt"));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where codigo_empresa = 123 and automatico = 1").toInt(), 1);
    }

    // The users' locale: the decimal comma of the layouts, every other number
    // as under any locale, and the history row written.
    void brazilianLocaleWritesTheExpectedFiles()
    {
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        const Result r = run({"--company", "7", "--from", "2024-03-01", "--to", "2024-03-31"}, true, "pt_BR.UTF-8");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        for (const char *file : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"}) {
            const QString name = QStringLiteral("07_ACC_%1_20240331.txt").arg(QLatin1String(file));
            QCOMPARE(SellOutFixture::fileBytes(m_dir.filePath("7/" + name)), SellOutFixture::expectedBytes(name));
        }
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where codigo_empresa = 7 and automatico = 1 "
                                  "and mensagem_integracao is null and data_final = date '2024-03-31'").toInt(),
                 1);
    }

    // A history row that the database refuses: the files stand, the run says so and fails for a scheduler.
    void refusedHistoryRowIsReported()
    {
        m_db->adminExec("revoke insert on telka_ven.historico_neogrid from telka_user");
        const Result r = run({"--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"}, true, "pt_BR.UTF-8");
        m_db->adminExec("grant insert on telka_ven.historico_neogrid to telka_user");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.startsWith(QStringLiteral("empresa 123\t%1\tok\n").arg(m_dir.filePath("123"))), qPrintable(r.out));
        QVERIFY2(r.err.contains(QStringLiteral("aviso: empresa 123: o histórico não foi gravado: "))
                     && r.err.contains(QLatin1String("permission denied")),
                 qPrintable(r.err));
        QCOMPARE(SellOutFixture::fileBytes(m_dir.filePath("123/12_ACC_CADSITE_20240331.txt")),
                 SellOutFixture::expectedBytes("12_ACC_CADSITE_20240331.txt"));
    }

    // What the server says beside a statement's answer reaches the report
    // in the module's words, never libpq's raw English: a warning on
    // standard error, a mere notice not at all.
    void serverNoticesInTheModulesWords_data()
    {
        QTest::addColumn<QString>("raise");
        QTest::addColumn<QString>("err");
        QTest::newRow("another server process crashed")
            << "warning 'terminating connection because of crash of another server process' using errcode = '57P02'"
            << "neogrid-export: Aviso do banco de dados: o servidor encerrou a sessão porque outro processo dele falhou; a próxima "
               "conexão começa outra (terminating connection because of crash of another server process).\n";
        QTest::newRow("a notice") << "notice 'relation exists, skipping'" << "";
    }

    void serverNoticesInTheModulesWords()
    {
        QFETCH(QString, raise);
        QFETCH(QString, err);
        m_db->adminExec(QStringLiteral("create function telka_ven.tell_on_history() returns trigger language plpgsql as "
                                       "$$ begin raise %1; return new; end $$").arg(raise));
        m_db->adminExec("create trigger tell_on_history before insert on telka_ven.historico_neogrid "
                        "for each row execute function telka_ven.tell_on_history()");
        const Result r = run({"--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"}, true, "pt_BR.UTF-8");
        m_db->adminExec("drop trigger tell_on_history on telka_ven.historico_neogrid");
        m_db->adminExec("drop function telka_ven.tell_on_history()");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, err);
    }

    void datesDefaultToYesterday()
    {
        const Result r = run({"--company", "8"});
        QCOMPARE(r.exitCode, 0);
        const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyyMMdd");
        QVERIFY2(r.out.contains(QStringLiteral("08_ACC_SELLOUT_%1.txt").arg(yesterday)), qPrintable(r.out));
    }

    // A company named on the command line that selects nothing (a mistyped
    // code, no enabled products) fails for the scheduler; nothing is written.
    void namedCompanyThatSelectsNothingFails()
    {
        const int rows = m_db->adminValue("select count(*) from telka_ven.historico_neogrid").toInt();
        const Result r = run({"--company", "99", "--from", "2024-03-01", "--to", "2024-03-31"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("a empresa 99 não foi selecionada: ela não existe ou não tem produtos habilitados")),
                 qPrintable(r.err));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid").toInt(), rows);
    }

    void anyFailedCompanyExitsWithOne()
    {
        m_db->adminExec("update telka_fis.empresa set integracao_neogrid_caminho = '/nao/existe' where codigo_empresa = 7");
        const Result r = run({"--from", "2024-03-01", "--to", "2024-03-31"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("empresa 7\t/nao/existe\tErro: Não foi possível criar o arquivo")), qPrintable(r.out));
        // The system's reason in Qt's Portuguese, as the screens show it, under any locale.
        QVERIFY2(!r.out.contains(QLatin1String("No such file or directory")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("empresa 8\t")));
        QVERIFY(r.out.contains(QLatin1String("empresa 123\t")));
    }

    // A file-size limit must not end the run: the write fails with its reason and the run goes on.
    void fileSizeLimitDoesNotEndTheRun()
    {
        m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1' where codigo_empresa = 7")
                            .arg(m_dir.filePath(QStringLiteral("7"))));
        QProcess tool;
        tool.setChildProcessModifier([] {
            rlimit small{500, 500};
            setrlimit(RLIMIT_FSIZE, &small);
        });
        startTool(tool, withConnection({"--from", "2024-03-01", "--to", "2024-03-31"}));
        QVERIFY(tool.waitForFinished(120000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY2(out.contains(qt_error_string(EFBIG)), qPrintable(out)); // "File too large", in the system's language
        QVERIFY2(out.contains(QLatin1String("empresa 123\t")), qPrintable(out)); // the later company was processed
    }

    // A reader of the report that goes away (`| head -1`) does not end the
    // run: every company still runs and gets its history row.
    void closedReportDoesNotEndTheRun()
    {
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        QProcess tool;
        startTool(tool, withConnection({"--from", "2024-03-01", "--to", "2024-03-31"}));
        QVERIFY(tool.waitForStarted());
        tool.closeReadChannel(QProcess::StandardOutput); // the reader is gone before the first line
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where mensagem_integracao is null").toInt(), 3);
    }

    // Started with its standard descriptors closed (a daemon's scheduler can
    // do that): the files and sockets it opens would take their numbers, and
    // the report would go into the database session. Every company still runs.
    void closedStandardDescriptorsAreNotReused()
    {
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        QProcess tool;
        tool.setChildProcessModifier([] {
            close(0);
            close(1);
            close(2);
        });
        startTool(tool, withConnection({"--from", "2024-03-01", "--to", "2024-03-31"}));
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where mensagem_integracao is null").toInt(), 3);
    }

    // --jobs asks for more sessions than the server allows the user: the
    // workers without one leave their files to those with one (or to the
    // main session); every company runs, and the report says how many jobs ran.
    void moreJobsThanFreeSessions_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("said");
        // The server counts a role's sessions as each one starts: workers
        // connecting at once may all pass while one place is left.
        QTest::newRow("two sessions: the main one and the workers that got in")
            << 2 << "aviso: [1-7] de 8 sessões paralelas abertas; o servidor recusou as outras";
        QTest::newRow("one session: the main one writes") << 1 << "aviso: 0 de 8 sessões paralelas abertas; o servidor recusou as outras";
    }

    void moreJobsThanFreeSessions()
    {
        QFETCH(int, limit);
        QFETCH(QString, said);
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        const QString user = TestDatabase::requiredEnv("NEOGRID_TEST_USER");
        m_db->adminExec(QStringLiteral("alter role %1 connection limit %2").arg(user).arg(limit));
        const auto unlimited = qScopeGuard([&] { m_db->adminExec(QStringLiteral("alter role %1 connection limit -1").arg(user)); });
        const Result r = run({"--from", "2024-03-01", "--to", "2024-03-31", "--jobs", "8"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(QRegularExpression(said)), qPrintable(r.err));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where mensagem_integracao is null").toInt(), 3);
    }

    // --log keeps the report of a scheduled run (the scheduler shows none):
    // a line per company and one with the exit code, each with the date and
    // time, in Windows-1252 with CR LF; two runs append to one file without
    // tearing each other's lines; no secret in it.
    void logKeepsTheReport()
    {
        const QString path = m_dir.filePath(QStringLiteral("execuções.log"));
        QFile::remove(path);
        QProcess all;
        QProcess seven;
        startTool(all, withConnection({"--from", "2024-03-01", "--to", "2024-03-31", "--log", path}));
        startTool(seven, withConnection({"--company", "7", "--from", "2024-03-01", "--to", "2024-03-31", "--log", path}));
        QVERIFY(all.waitForFinished(120000) && seven.waitForFinished(120000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.contains("fim da execu\xe7\xe3o")); // Windows-1252, not UTF-8
        QVERIFY(!bytes.contains(TestDatabase::requiredEnv("NEOGRID_PASSWORD").toUtf8()));
        const QStringList lines = AnsiCodePage::decode(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        static const QRegularExpression stamped(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}\\t"
                                                               "(empresa [^\\t]+\\t[^\\t]+\\t.+|fim da execução: código de saída [01])$"));
        int companies = 0;
        int ends = 0;
        for (const QString &line : lines) {
            QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
            companies += line.contains(QLatin1String("\tempresa ")) ? 1 : 0;
            ends += line.contains(QStringLiteral("fim da execução")) ? 1 : 0;
        }
        QCOMPARE(companies, 4); // three of the whole run, one of company 7's
        QCOMPARE(ends, 2);
        const QStringList codes{QString::number(all.exitCode()), QString::number(seven.exitCode())};
        for (const QString &code : codes)
            QVERIFY(lines.filter(QStringLiteral("código de saída %1").arg(code)).size() >= 1);
    }

    // A log that cannot be opened is a usage error, before anything runs.
    void logThatCannotBeOpenedIsRefused()
    {
        const Result r = run({"--log", m_dir.filePath(QStringLiteral("falta/execucoes.log"))});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Não foi possível abrir o arquivo de registro")), qPrintable(r.err));
    }

    // Ctrl+C while the password is asked for without echo ends the tool
    // with the terminal's echo back on.
    void interruptedPasswordPromptRestoresEcho()
    {
        const QByteArray tool = NEOGRID_EXPORT_PATH;
        const QByteArray database = m_db->uri().toUtf8();
        const QByteArray user = TestDatabase::requiredEnv("NEOGRID_TEST_USER").toUtf8();
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        QVERIFY(child >= 0);
        if (child == 0) {
            unsetenv("NEOGRID_PASSWORD");
            setenv("NEOGRID_DRIVER", "QPSQL", 1);
            execl(tool.constData(), tool.constData(), "--db", database.constData(), "--user", user.constData(), "--company", "7",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        const auto closeTerminal = qScopeGuard([&] { close(terminal); });
        QByteArray shown;
        QElapsedTimer clock;
        clock.start();
        while (!shown.contains("Senha: ") && clock.elapsed() < 30000) {
            pollfd ready{terminal, POLLIN, 0};
            char buffer[256];
            const ssize_t n = poll(&ready, 1, 100) > 0 ? read(terminal, buffer, sizeof buffer) : 0;
            if (n > 0)
                shown.append(buffer, int(n));
        }
        QVERIFY2(shown.contains("Senha: "), shown.constData());
        termios during{};
        QCOMPARE(tcgetattr(terminal, &during), 0);
        QVERIFY(!(during.c_lflag & ECHO));
        const char interrupt = '\x03'; // Ctrl+C, as the terminal's line discipline turns it into SIGINT
        QCOMPARE(write(terminal, &interrupt, 1), ssize_t(1));
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        termios after{};
        QCOMPARE(tcgetattr(terminal, &after), 0);
        QVERIFY(after.c_lflag & ECHO);
    }

    // One line per company whatever the folder holds: control characters in caret notation.
    void reportKeepsOneLinePerCompany()
    {
        const QString odd = m_dir.filePath(QStringLiteral("linha\nquebrada"));
        QVERIFY(QDir().mkpath(odd));
        setFolder(123, odd);
        const Result r = run({"--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"});
        QCOMPARE(r.exitCode, 1); // a folder with a line break is refused, on one line of the report
        QVERIFY2(r.out.startsWith(QStringLiteral("empresa 123\t%1\tErro: Pasta inválida: o caminho da pasta contém caracteres de controle")
                                      .arg(m_dir.filePath(QStringLiteral("linha^Jquebrada")))),
                 qPrintable(r.out));
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QLatin1String("empresa ")) || line.startsWith(QLatin1String("  ")), qPrintable(line));

        // Characters that would reorder or break what a terminal shows after them
        // are shown by their code (U+0085, a control character, gets the folder refused).
        setFolder(123, m_dir.filePath(QStringLiteral("a\u202Eb\u2028c\u0085d")));
        const Result shown = run({"--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"});
        QVERIFY2(shown.out.startsWith(QStringLiteral("empresa 123\t%1\t").arg(m_dir.filePath(QStringLiteral("a<U+202E>b<U+2028>c<U+0085>d")))),
                 qPrintable(shown.out));
    }

    // A server that stops answering in the middle of a company's files, or
    // while its history row is written: the company fails within the limit
    // with a clear message, its history row is written on a new session
    // where one still answers, and the run ends with exit 1.
    void stalledServerFailsTheCompanyWithinItsLimit()
    {
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        StallingProxy proxy(quint16(TestDatabase::requiredEnv("NEOGRID_TEST_PORT").toUInt()));
        const QString throughProxy = QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(proxy.port()).arg(m_db->name());
        const QMap<QString, QString> limits{{"NEOGRID_STATEMENT_TIMEOUT", "1"}, {"NEOGRID_DEAD_PEER_TIMEOUT", "1"}};
        const QString stalled = QStringLiteral("Tempo de espera esgotado: o servidor não respondeu em 2 s");
        const QStringList company123{"--db", throughProxy, "--user", TestDatabase::requiredEnv("NEOGRID_TEST_USER"),
                                     "--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"};

        proxy.stallWhenClientSends("tipo_transacao"); // the sales statement (SELLOUT)
        QElapsedTimer clock;
        clock.start();
        const Result sales = run(company123, false, "pt_BR.UTF-8", limits);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(sales.out));
        QCOMPARE(sales.exitCode, 1);
        QVERIFY2(sales.out.startsWith(QStringLiteral("empresa 123\t%1\tErro: %2").arg(m_dir.filePath("123"), stalled)),
                 qPrintable(sales.out + sales.err));
        QVERIFY2(sales.err.isEmpty(), qPrintable(sales.err));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where codigo_empresa = 123 "
                                  "and mensagem_integracao like 'Erro: Tempo de espera esgotado: o servidor%'").toInt(),
                 1);

        proxy.stallWhenClientSends("historico_neogrid");
        clock.restart();
        const Result history = run(company123, false, "pt_BR.UTF-8", limits);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(history.out));
        QCOMPARE(history.exitCode, 1);
        QVERIFY2(history.out.startsWith(QStringLiteral("empresa 123\t%1\tok\n").arg(m_dir.filePath("123"))), qPrintable(history.out));
        QVERIFY2(history.err.contains(QStringLiteral("aviso: empresa 123: o histórico não foi gravado: ") + stalled), qPrintable(history.err));
        QCOMPARE(proxy.stalls(), 2);
    }

    // A run killed outright (kill -9) while its session waits on a lock: the
    // server notices the dead client within seconds and ends the session,
    // and the company's run lock with it, instead of keeping the company
    // from other runs until the wait ends.
    void killedRunLeavesNoCompanyLocked()
    {
        TableLock items(*m_db, QStringLiteral("telka_nfe.item_nota"));
        QVERIFY(items.held());
        QProcess tool;
        startTool(tool, withConnection({"--company", "7", "--from", "2024-03-01", "--to", "2024-03-31"}),
                  {{"NEOGRID_LOCK_TIMEOUT", "600"}, {"NEOGRID_STATEMENT_TIMEOUT", "600"}});
        QVERIFY(tool.waitForStarted());
        QVERIFY2(runWaitsOnALock(), "the run never reached the locked table");
        QElapsedTimer clock;
        ::kill(pid_t(tool.processId()), SIGKILL);
        QVERIFY(tool.waitForFinished(10000));
        // The table stays locked: only the server's check of its client can end the session.
        clock.restart();
        while (m_db->adminValue("select count(*) from pg_locks l join pg_database d on d.oid = l.database"
                                " where l.locktype = 'advisory' and d.datname = current_database()").toInt() > 0) {
            QVERIFY2(clock.elapsed() < 20000, "the dead run's session still holds the company's run lock");
            QTest::qWait(100);
        }
    }

    // SIGTERM from a scheduler or Ctrl+C while a company waits on the
    // server (here for a lock another session holds on the notes' items):
    // the statement is cancelled at once, the company fails saying the run
    // was interrupted and its history row says so, none of its files is left
    // half-written or uncommitted, the later companies do not start, and
    // the exit status is the shell's for the signal. --jobs the same.
    void signalStopsTheRunCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("signalName");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "1" << 143 << "SIGTERM";
        QTest::newRow("SIGINT, --jobs 3") << int(SIGINT) << "3" << 130 << "SIGINT (Ctrl+C)";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "1" << 129 << "SIGHUP (o terminal foi fechado)";
    }

    void signalStopsTheRunCleanly()
    {
        QFETCH(int, signal);
        QFETCH(QString, jobs);
        QFETCH(int, exitCode);
        QFETCH(QString, signalName);
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        const QString folder = m_dir.filePath(QStringLiteral("stop-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        setFolder(7, folder);

        TableLock items(*m_db, QStringLiteral("telka_nfe.item_nota"));
        QVERIFY(items.held());
        QProcess tool;
        startTool(tool, withConnection({"--from", "2024-03-01", "--to", "2024-03-31", "--jobs", jobs}),
                  {{"NEOGRID_LOCK_TIMEOUT", "120"}}, "pt_BR.UTF-8");
        QVERIFY(tool.waitForStarted());
        QVERIFY2(runWaitsOnALock(), "the run never reached the locked table");
        QElapsedTimer clock;
        ::kill(pid_t(tool.processId()), signal);
        clock.restart();
        QVERIFY(tool.waitForFinished(30000));
        const qint64 stopping = clock.elapsed();
        items.release();

        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(stopping < 10000, qPrintable(QString::number(stopping)));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), exitCode);
        const QString interrupted = QStringLiteral("Execução interrompida: o processo recebeu o sinal %1 para parar.").arg(signalName);
        // Company 7 first, stopped; with --jobs the companies whose files had begun too, each
        // stopped; those not begun, and every later company of a sequential run, never start.
        QStringList companies;
        QStringList committed;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("  ")))
                committed << line.mid(2);
            else
                companies << line;
        }
        QVERIFY2(!companies.isEmpty(), qPrintable(err));
        QCOMPARE(companies.first(), QStringLiteral("empresa 7\t%1\tErro: %2").arg(folder, interrupted));
        for (const QString &line : companies)
            QVERIFY2(line.endsWith(QStringLiteral("\tErro: ") + interrupted), qPrintable(out));
        if (jobs == QLatin1String("1"))
            QCOMPARE(companies.size(), 1);
        QCOMPARE(err, QStringLiteral("neogrid-export: %1\n").arg(interrupted));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid").toInt(), companies.size());
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_ven.historico_neogrid where mensagem_integracao = 'Erro: %1'")
                                      .arg(interrupted))
                     .toInt(),
                 companies.size());
        // What stands in company 7's folder is whole: files committed before the stop, nothing else.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(!left.contains(QLatin1String("07_ACC_SELLOUT_20240331.txt")), qPrintable(left.join(' ')));
        for (const QString &name : left)
            QCOMPARE(SellOutFixture::fileBytes(folder + QLatin1Char('/') + name), SellOutFixture::expectedBytes(name));
        for (const QString &path : committed)
            QCOMPARE(SellOutFixture::fileBytes(path), SellOutFixture::expectedBytes(QFileInfo(path).fileName()));
    }

    // A stop while the connection is being made (a server that accepts and
    // never answers) ends the run within a second, whatever the connect
    // timeout; without one, the timeout ends it with the module's words. A
    // second signal, of either kind, ends the process at once while the
    // first one waits on a server that no longer answers.
    void stopsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("stallAt");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QList<int>>("stops");
        QTest::addColumn<int>("exitCode"); // -1: ended by the last signal
        QTest::addColumn<QString>("err");
        const QString interrupted = QStringLiteral("neogrid-export: Execução interrompida: o processo recebeu o sinal SIGTERM para parar.\n");
        QTest::newRow("SIGTERM while connecting") << QByteArray("database") << "NEOGRID_CONNECT_TIMEOUT" << QList<int>{SIGTERM}
                                                  << 143 << interrupted;
        QTest::newRow("connect timeout") << QByteArray("database") << "" << QList<int>{} << 1
                                         << QStringLiteral("o servidor não respondeu dentro do tempo limite de conexão");
        QTest::newRow("SIGINT, then SIGTERM") << QByteArray("tipo_transacao") << "NEOGRID_STATEMENT_TIMEOUT"
                                              << QList<int>{SIGINT, SIGTERM} << -1 << QString();
    }

    void stopsAtOnce()
    {
        QFETCH(QByteArray, stallAt);
        QFETCH(QString, limit);
        QFETCH(QList<int>, stops);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        StallingProxy proxy(quint16(TestDatabase::requiredEnv("NEOGRID_TEST_PORT").toUInt()));
        proxy.stallWhenClientSends(stallAt);
        QMap<QString, QString> settings{{"NEOGRID_CONNECT_TIMEOUT", "1"}};
        if (!limit.isEmpty())
            settings.insert(limit, QStringLiteral("600")); // longer than the test: only a signal ends the wait
        QProcess tool;
        startTool(tool,
                  {"--db", QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(proxy.port()).arg(m_db->name()), "--user",
                   TestDatabase::requiredEnv("NEOGRID_TEST_USER"), "--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"},
                  settings, "pt_BR.UTF-8");
        QVERIFY(tool.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (proxy.stalls() == 0) {
            QVERIFY2(clock.elapsed() < 30000, "the tool never reached the stall");
            QTest::qWait(20);
        }
        for (const int signal : stops) {
            QTest::qWait(300);
            QCOMPARE(tool.state(), QProcess::Running); // the wait it is in would last
            ::kill(pid_t(tool.processId()), signal);
        }
        clock.restart();
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (exitCode < 0) {
            QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), exitCode);
        }
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(said.contains(err), qPrintable(said));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid").toInt(), 0);
    }

    // A stop that comes once every file was committed, while the history
    // row waits for a lock: the row is written as the run ended, and the
    // exit says what the history says.
    void stopAfterTheLastCommitLeavesTheRunFinished()
    {
        m_db->adminExec("delete from telka_ven.historico_neogrid");
        const QString folder = m_dir.filePath(QStringLiteral("stop-after"));
        QVERIFY(QDir().mkpath(folder));
        setFolder(123, folder);
        TableLock history(*m_db, QStringLiteral("telka_ven.historico_neogrid"));
        QVERIFY(history.held());
        QProcess tool;
        startTool(tool, withConnection({"--company", "123", "--from", "2024-03-01", "--to", "2024-03-31"}), {}, "pt_BR.UTF-8");
        QVERIFY(tool.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (QDir(folder).entryList(QDir::Files).size() < 5
               || m_db->adminValue("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                   "and datname = current_database()").toInt() == 0) {
            QVERIFY2(clock.elapsed() < 30000, "the run never waited for its history row");
            QTest::qWait(50);
        }
        ::kill(pid_t(tool.processId()), SIGTERM);
        QTest::qWait(500);
        QCOMPARE(tool.state(), QProcess::Running); // the row's statement was not cancelled
        history.release();
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("empresa 123\t%1\tok").arg(folder));
        QCOMPARE(QString::fromUtf8(tool.readAllStandardError()),
                 QStringLiteral("neogrid-export: O sinal SIGTERM chegou depois da última gravação: a execução já tinha terminado e nada "
                                "foi interrompido.\n"));
        QCOMPARE(m_db->adminValue("select count(*) from telka_ven.historico_neogrid where mensagem_integracao is null").toInt(), 1);
    }

    void unreachableDatabase()
    {
        const Result r = run({"--db", "postgresql://127.0.0.1:1/telka", "--user", "x"}, false);
        QCOMPARE(r.exitCode, 1);
        // The system's own words (strerror) follow the locale: "Conexão recusada" under pt_BR.
        QVERIFY2(r.err.contains(QStringLiteral("Não foi possível conectar ao banco de dados: o servidor recusou a conexão"))
                     && r.err.contains(QStringLiteral("connection to server at \"127.0.0.1\", port 1 failed")),
                 qPrintable(r.err));
        // One line: the client's hint is the sentence's cause, not a line of its own.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.endsWith(QLatin1Char('\n')));
    }

    // Without a password and without a terminal to ask for one, the failure
    // says how to give it.
    void missingPasswordWithoutATerminalSaysHowToGiveIt()
    {
        const Result r = run(withConnection({"--company", "7"}), false, QString(), {{"NEOGRID_PASSWORD", ""}});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Sem terminal a senha não pode ser pedida: informe-a em NEOGRID_PASSWORD.")),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(ExportToolTest)
#include "tst_exporttool.moc"
