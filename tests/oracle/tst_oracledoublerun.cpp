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
#include "HostObjects.h"
#include "OracleDriver.h"
#include "SellOutFixture.h"
#include "SqlDialect.h"
#include "StatementCatalog.h"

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

bool isQuery(const QString &sql)
{
    const QString start = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return start == QLatin1String("select") || start == QLatin1String("with");
}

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

    // neogrid-export over every company for the period, with `driver`, under the users' locale.
    QString runTool(const QString &driver, const QStringList &connection, const QMap<QString, QString> &settings = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NEOGRID_DRIVER"), driver);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.setStandardInputFile(QProcess::nullDevice());
        tool.start(QStringLiteral(NEOGRID_EXPORT_PATH),
                   connection + QStringList{"--from", kFrom.toString(Qt::ISODate), "--to", kTo.toString(Qt::ISODate)});
        if (!tool.waitForFinished(120000))
            return QStringLiteral("did not finish");
        const QString report = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 ? QString() : report;
    }

    // The double's answers: the run's queries from the stand-in, the
    // session's set-up, the run lock and the history row.
    QByteArray script()
    {
        const QVector<StatementCatalog::Entry> standIn = StatementCatalog::run(m_connection->dialect());
        const QVector<StatementCatalog::Entry> oracle = StatementCatalog::run(SqlDialect::oracle());
        QVector<DoubleScript::Query> queries;
        QByteArray changes;
        for (int i = 0; i < oracle.size(); ++i) {
            if (isQuery(oracle[i].sql))
                queries.append({standIn[i].sql, oracle[i].sql});
            else if (!oracle[i].title.endsWith(QLatin1String(" update")) && !oracle[i].title.endsWith(QLatin1String(" delete")))
                changes += "statement " + oracle[i].sql.simplified().toUtf8() + "\naffected 1\n\n";
        }
        // What the driver asks of the history table for its cached updates: its columns.
        const QString history = QLatin1String(HostObjects::HistoryTable);
        queries.append({QStringLiteral("select * from %1 where 1 = 0").arg(history), QStringLiteral("SELECT * FROM %1").arg(history.toUpper())});
        QVector<DoubleScript::Binds> binds{{{"codigo_empresa", 0}, {"data_inicial", kFrom}, {"data_final", kTo}}};
        for (int company : m_companies)
            binds.append({{"codigo_empresa", company}, {"data_inicial", kFrom}, {"data_final", kTo}});
        const SqlDialect &d = SqlDialect::oracle();
        // The history table's primary key, as the stand-in declares it.
        const QStringList table = history.toUpper().split(QLatin1Char('.'));
        const QString key = m_db->adminValue(QStringLiteral(
            "select upper(k.column_name) || E'\\t' || upper(c.constraint_name)"
            "  from information_schema.table_constraints c"
            "  join information_schema.key_column_usage k on k.constraint_schema = c.constraint_schema"
            "   and k.constraint_name = c.constraint_name"
            " where c.constraint_type = 'PRIMARY KEY' and c.table_schema = '%1' and c.table_name = '%2'")
                                                    .arg(table[0].toLower(), table[1].toLower())).toString();
        QByteArray session = "like SELECT cc.column_name, c.constraint_name FROM all_constraints %\nwhen OWNER " + table[0].toUtf8()
            + "\nwhen TABLE_NAME " + table[1].toUtf8() + "\ncolumn COLUMN_NAME varchar2 128\ncolumn CONSTRAINT_NAME varchar2 128\nrow "
            + key.toUtf8() + "\n\n";
        // The probe of a session before it is used again.
        session += "statement SELECT 1 FROM DUAL\ncolumn 1 number\nrow 1\n\n";
        session += "like SET ROLE " + QByteArray(HostObjects::ApplicationRole) + " IDENTIFIED BY %\naffected 0\n\n";
        session += "statement " + d.callProcedure(QLatin1String(HostObjects::SetNlsParameters)).toUtf8() + "\naffected 0\n\n";
        session += "statement " + d.callProcedure(QLatin1String(HostObjects::SetEmpresa), {QStringLiteral(":empresa")}).toUtf8()
            + "\naffected 0\n\n";
        return session + DoubleScript::fromStandIn(*m_connection, queries, binds) + changes;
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
        QString failure = runTool(QStringLiteral("QPSQL"), {"--db", m_db->uri(), "--user", TestDatabase::requiredEnv("NEOGRID_TEST_USER")});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        pointFoldersAt(path(QStringLiteral("oracle")));
        QFile scriptFile(path(QStringLiteral("script.txt")));
        QVERIFY(scriptFile.open(QIODevice::WriteOnly));
        scriptFile.write(script());
        scriptFile.close();
        failure = runTool(OracleDriver::name(), {"--db", "erp.example/ORCL", "--user", "telka"},
                          {{"ORACLE_HOME", NEOGRID_ORACLE_DOUBLE_HOME},
                           {"NEOGRID_OCI_DOUBLE_SCRIPT", scriptFile.fileName()},
                           {"NEOGRID_OCI_DOUBLE_LOG", path(QStringLiteral("calls.log"))}});
        QFile logFile(path(QStringLiteral("calls.log")));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(logFile.readAll());
        if (!failure.isEmpty())
            qWarning().noquote() << failure << log.right(4000);
        QVERIFY(failure.isEmpty());
        // Every statement the run sent had its answer (the driver's own questions included).
        const QStringList unscripted = log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^unscripted ")));
        QVERIFY2(unscripted.isEmpty(), qPrintable(unscripted.join(QLatin1Char('\n'))));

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
};

QTEST_GUILESS_MAIN(OracleDoubleRunTest)
#include "tst_oracledoublerun.moc"
