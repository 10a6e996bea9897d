// The whole generation run with the ORACLE driver, through the client double
// (tests/oracle/double) under the real ODPI-C: the double answers each of
// the run's Oracle statements with the rows the PostgreSQL stand-in gives for
// the same statement, and the files must come out byte for byte as the
// stand-in's own run writes them. This proves what the Oracle path does with
// Oracle's formats (numbers, dates, texts, fetches) on the run's real
// statements; what the SQL means on Oracle is for the grammar check and
// --check on the user's server.

#include "DatabaseTestCase.h"
#include "DoubleScript.h"
#include "DriverKind.h"
#include "HostObjects.h"
#include "OracleDriver.h"
#include "SellOutFixture.h"
#include "SqlDialect.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

QStringList filesUnder(const QString &folder)
{
    QStringList names;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// The double's log from each `prepare` of a statement that starts with
// `start` to the next statement's: its execute, binds, fetches and commit.
QStringList callsOf(const QString &log, const QString &start)
{
    QStringList found;
    for (const QString &calls : log.split(QStringLiteral("\nprepare "))) {
        if (calls.startsWith(start, Qt::CaseInsensitive))
            found << calls;
    }
    return found;
}

QStringList unscripted(const QString &log)
{
    return log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^unscripted ")));
}

} // namespace

class OracleDoubleRunTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    OracleDoubleRunTest()
        : DatabaseTestCase(QStringLiteral("tst_oracledoublerun"))
    {
    }

private:
    QTemporaryDir m_dir;
    QList<int> m_companies;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void pointFoldersAt(const QString &root)
    {
        for (int company : m_companies) {
            QVERIFY(QDir().mkpath(QStringLiteral("%1/%2").arg(root).arg(company)));
            m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1/%2' where codigo_empresa = %2")
                                .arg(root)
                                .arg(company));
        }
    }

    struct Result
    {
        int exitCode;
        QString out;
    };

    // neogrid-export with `driver` and `args`.
    Result runTool(const QString &driver, const QStringList &args, const QMap<QString, QString> &settings = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NEOGRID_DRIVER"), driver);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.setStandardInputFile(QProcess::nullDevice());
        tool.start(QStringLiteral(NEOGRID_EXPORT_PATH), args);
        if (!tool.waitForFinished(120000))
            return {-1, QStringLiteral("did not finish")};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -2,
                QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
    }

    // neogrid-export with the ORACLE driver through the double answering `script`.
    Result runThroughDouble(const QByteArray &script, const QStringList &args)
    {
        QFile::remove(path(QStringLiteral("calls.log")));
        QFile file(path(QStringLiteral("script.txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {-1, file.errorString()};
        file.write(script);
        file.close();
        return runTool(DriverKind::standard().name(), QStringList{"--db", "erp.example/ORCL", "--user", "telka"} + args,
                       {{"ORACLE_HOME", NEOGRID_ORACLE_DOUBLE_HOME},
                        {"NEOGRID_OCI_DOUBLE_SCRIPT", file.fileName()},
                        {"NEOGRID_OCI_DOUBLE_LOG", path(QStringLiteral("calls.log"))}});
    }

    QString doubleLog() const
    {
        QFile file(path(QStringLiteral("calls.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The double's answers for a run over `from` to `to`, of every company
    // and of each one (DoubleScript::forRun).
    QByteArray script(const QDate &from, const QDate &to, bool forTheCheck = false, const QByteArray &charset = "AL32UTF8")
    {
        QVector<DoubleScript::Binds> binds{{{"codigo_empresa", 0}, {"data_inicial", from}, {"data_final", to}}};
        for (int company : m_companies)
            binds.append({{"codigo_empresa", company}, {"data_inicial", from}, {"data_final", to}});
        return DoubleScript::forRun(*m_connection, binds, forTheCheck, charset);
    }

private slots:
    void initTestCase()
    {
        SellOutFixture::load(*m_db);
        const QVariant list = m_db->adminValue(QStringLiteral(
            "select string_agg(distinct codigo_empresa::text, ',') from telka_ven.produto_neogrid"));
        for (const QString &code : list.toString().split(QLatin1Char(',')))
            m_companies << code.toInt();
        std::sort(m_companies.begin(), m_companies.end()); // the run's order
        QVERIFY(m_companies.size() >= 3);
    }

    // Every company's five files through the double are the stand-in run's
    // files, byte for byte, under the users' locale; the history row and the
    // run lock reach the double with their binds.
    void runWritesTheStandInsFiles()
    {
        pointFoldersAt(path(QStringLiteral("standin")));
        const QStringList period{"--from", kFrom.toString(Qt::ISODate), "--to", kTo.toString(Qt::ISODate)};
        Result r = runTool(QStringLiteral("QPSQL"), QStringList{"--db", m_db->uri(), "--user", TestDatabase::requiredEnv("NEOGRID_TEST_USER")} + period);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));

        pointFoldersAt(path(QStringLiteral("oracle")));
        r = runThroughDouble(script(kFrom, kTo), period);
        const QString log = doubleLog();
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        // Every statement the run sent had its answer (the driver's own questions included).
        QVERIFY2(unscripted(log).isEmpty(), qPrintable(unscripted(log).join(QLatin1Char('\n'))));

        // Each company's run lock taken and released on the session, and its
        // history row inserted with the period's dates as DATE, the company as
        // NUMBER and an empty message as a typed NULL, then committed.
        const QStringList takes = callsOf(log, QStringLiteral("DECLARE h VARCHAR2(128); r INTEGER; BEGIN DBMS_LOCK.ALLOCATE_UNIQUE('NEOGRID_RUN_' || TO_CHAR(:empresa), h); r := DBMS_LOCK.REQUEST"));
        const QStringList releases = callsOf(log, QStringLiteral("DECLARE h VARCHAR2(128); r INTEGER; BEGIN DBMS_LOCK.ALLOCATE_UNIQUE('NEOGRID_RUN_' || TO_CHAR(:empresa), h); r := DBMS_LOCK.RELEASE"));
        const QStringList inserts = callsOf(log, QStringLiteral("INSERT INTO ") + QLatin1String(HostObjects::HistoryTable));
        QCOMPARE(inserts.size(), m_companies.size());
        for (int i = 0; i < m_companies.size(); ++i) {
            const QString company = QString::number(m_companies[i]);
            const QString lockBind = QStringLiteral("\nbind EMPRESA NUMBER %1\n").arg(company);
            QVERIFY2(!takes.filter(lockBind).isEmpty() && !releases.filter(lockBind).isEmpty(), qPrintable(company));
            for (const QString &line : {QStringLiteral("bind NEW_2 NUMBER %1").arg(company), QStringLiteral("bind NEW_3 DATE 2024-03-01 00:00:00"),
                                        QStringLiteral("bind NEW_4 DATE 2024-03-31 00:00:00"), QStringLiteral("bind NEW_5 NUMBER 1"),
                                        QStringLiteral("bind NEW_6 VARCHAR2 %1/%2").arg(path(QStringLiteral("oracle")), company),
                                        QStringLiteral("bind NEW_7 VARCHAR2 NULL"), QStringLiteral("commit")})
                QVERIFY2(inserts[i].split(QLatin1Char('\n')).contains(line), qPrintable(line + QLatin1String(" in ") + inserts[i]));
        }

        const QStringList written = filesUnder(path(QStringLiteral("standin")));
        QCOMPARE(written.size(), 5 * m_companies.size());
        QCOMPARE(filesUnder(path(QStringLiteral("oracle"))), written);
        for (const QString &name : written)
            QCOMPARE(SellOutFixture::fileBytes(path(QStringLiteral("oracle/") + name)),
                     SellOutFixture::fileBytes(path(QStringLiteral("standin/") + name)));
    }

    // The installer's check goes through the run for one company and one
    // day: every query run and its rows fetched, the run lock taken and
    // given back, the history row inserted and rolled back; no file written.
    void checkRunsTheRunReadOnly()
    {
        pointFoldersAt(path(QStringLiteral("check")));
        const int company = m_companies.first();
        const Result r = runThroughDouble(script(kTo, kTo, true), {"--check", "--company", QString::number(company), "--to", kTo.toString(Qt::ISODate)});
        const QString log = doubleLog();
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY2(unscripted(log).isEmpty(), qPrintable(unscripted(log).join(QLatin1Char('\n'))));
        QVERIFY2(r.out.contains(QLatin1String("\nServidor Oracle 19.3.0.0.0\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("\nOK      banco de dados: conjunto de caracteres (AL32UTF8)\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("\nOK      sessão: idioma e formatos (NLS_DATE_FORMAT=DD/MM/RRRR; ")), qPrintable(r.out));
        QVERIFY2(!r.out.contains(QLatin1String("AVISO")), qPrintable(r.out));

        // CADPROD lists the enabled products whatever the period: the lines of the month's file.
        const QString of = QStringLiteral(" da empresa %1 em %2").arg(company).arg(kTo.toString(QStringLiteral("dd/MM/yyyy")));
        const QByteArray month = SellOutFixture::expectedBytes(QStringLiteral("%1_ACC_CADPROD_%2.txt")
                                                                   .arg(company, 2, 10, QLatin1Char('0'))
                                                                   .arg(kTo.toString(QStringLiteral("yyyyMMdd"))));
        QVERIFY2(r.out.contains(QStringLiteral("\nOK      execução: CADPROD%1 (%2 linhas, nenhum arquivo gravado)\n").arg(of).arg(month.count("\r\n"))),
                 qPrintable(r.out));
        for (const char *layout : {"CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
            QVERIFY2(r.out.contains(QStringLiteral("\nOK      execução: %1%2 (").arg(QLatin1String(layout), of)), qPrintable(r.out));
        for (const QString &step : {QStringLiteral("reserva"), QStringLiteral("histórico"), QStringLiteral("liberação da reserva")})
            QVERIFY2(r.out.contains(QStringLiteral("\nOK      execução: %1 da empresa %2").arg(step).arg(company)), qPrintable(r.out));
        QVERIFY2(r.out.endsWith(QLatin1String("todas aprovadas; nada foi gravado\n")), qPrintable(r.out));

        // The history row went in and was rolled back: nothing committed after it.
        const QStringList inserts = callsOf(log, QStringLiteral("INSERT INTO ") + QLatin1String(HostObjects::HistoryTable))
                                        .filter(QStringLiteral("\nexecute default ")); // not the parse of every statement
        QCOMPARE(inserts.size(), 1);
        QVERIFY2(inserts[0].contains(QStringLiteral("\nbind NEW_2 NUMBER %1\n").arg(company)), qPrintable(inserts[0]));
        const QString afterInsert = log.mid(log.lastIndexOf(QLatin1String("prepare INSERT INTO ")));
        QVERIFY2(afterInsert.contains(QLatin1String("\nrollback\n")), qPrintable(afterInsert));
        QVERIFY2(!afterInsert.left(afterInsert.indexOf(QLatin1String("\nrollback\n"))).contains(QLatin1String("\ncommit")),
                 qPrintable(afterInsert));
        QVERIFY(!callsOf(log, QStringLiteral("DECLARE h VARCHAR2(128); r INTEGER; BEGIN DBMS_LOCK.ALLOCATE_UNIQUE('NEOGRID_RUN_' || TO_CHAR(:empresa), h); r := DBMS_LOCK.RELEASE"))
                     .filter(QStringLiteral("\nbind EMPRESA NUMBER %1\n").arg(company))
                     .isEmpty());
        QCOMPARE(filesUnder(path(QStringLiteral("check"))), QStringList());
    }

    // What fails is named: the run lock without its grant names the grant,
    // a character set that cannot hold accents is warned of, and the check fails.
    void checkNamesWhatFails()
    {
        QByteArray text = script(kTo, kTo, true, "US7ASCII");
        const QByteArray take = "statement " + SqlDialect::oracle().takeRunLock().toUtf8() + "\n";
        QVERIFY(text.contains(take));
        text.replace(take, take + "error execute 6550 ORA-06550: line 1, column 67: PLS-00201: identifier 'DBMS_LOCK' must be declared\n");
        const Result r = runThroughDouble(text, {"--check", "--to", kTo.toString(Qt::ISODate)});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("\nAVISO   O conjunto de caracteres US7ASCII do banco de dados não guarda letras acentuadas")),
                 qPrintable(r.out));
        const QString lock = QStringLiteral("\nERRO    execução: reserva da empresa %1: ").arg(m_companies.first());
        QVERIFY2(r.out.contains(lock), qPrintable(r.out));
        const QString line = r.out.mid(r.out.indexOf(lock) + 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(line.contains(QLatin1String("ORA-06550")) && line.contains(QLatin1String("PLS-00201"))
                     && line.endsWith(QStringLiteral("(a reserva da execução precisa de GRANT EXECUTE ON SYS.DBMS_LOCK TO TELKA)")),
                 qPrintable(line));
        QVERIFY2(r.out.endsWith(QLatin1String("falharam; nada foi gravado\n")), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(OracleDoubleRunTest)
#include "tst_oracledoublerun.moc"
