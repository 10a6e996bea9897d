// The module's Oracle driver run through a test double of Oracle's client
// library (tests/oracle/double) under the real ODPI-C: every call the driver
// makes reaches ODPI's own code, and ODPI decodes what the double hands over
// in Oracle's own formats. The double proves the driver's contract with ODPI
// and Oracle's data formats, never what the SQL means.

#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "DriverKind.h"
#include "DriverWording.h"
#include "OracleDialect.h"
#include "OracleDriver.h"
#include "UpdateSqlBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// The double's script and log for this process (see tests/oracle/double/README.md).
class DoubleFiles
{
public:
    // Both variables are set before the client library is loaded, because initTestCase() builds
    // this object first. A child run inherits its parent's values and then overwrites them here
    // with a folder of its own, so the two processes do not share a script or a log.
    DoubleFiles()
    {
        qputenv("NEOGRID_OCI_DOUBLE_SCRIPT", m_dir.filePath(QStringLiteral("script.txt")).toLocal8Bit());
        qputenv("NEOGRID_OCI_DOUBLE_LOG", m_dir.filePath(QStringLiteral("calls.log")).toLocal8Bit());
    }
    // A child run of this program stands for another client version (the
    // version is read once per process, when ODPI loads the library).
    void script(const QByteArray &text) const
    {
        // Truncate makes a script replace the former one whole, so no rule of an earlier test
        // stays in force. A failed open marks the test as failed but returns from this function
        // alone; the calling test goes on.
        QFile f(m_dir.filePath(QStringLiteral("script.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray client = qgetenv("NEOGRID_DOUBLE_CLIENT");
        // The client line has to precede the statements. With NEOGRID_DOUBLE_CLIENT set to
        // 12.1.0.2.0 the file starts with "client 12.1.0.2.0"; with the variable unset or empty
        // nothing is put in front of the text.
        f.write((client.isEmpty() ? QByteArray() : "client " + client + "\n") + text);
    }
    // Reads the file afresh at each call, so the result is a snapshot and a test must ask again
    // after further calls. The final newline would leave an empty last entry, which SkipEmptyParts
    // drops.
    QStringList log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("calls.log")));
        // No file means no call logged since clearLog(), which is a normal state and not an error.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Keeps the lines that begin with the prefix, in the order they were logged. Callers end a
    // prefix with a space, as in "bind ", where a longer word with the same start must not match.
    QStringList log(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : log())
            if (line.startsWith(prefix))
                found << line;
        return found;
    }
    // Removing a file that does not exist merely returns false, so clearing twice in a row does no
    // harm.
    void clearLog() const { QFile::remove(m_dir.filePath(QStringLiteral("calls.log"))); }

private:
    // The folder and its two files are deleted with this object, which is static and so lasts
    // until the process ends.
    QTemporaryDir m_dir;
};

const DoubleFiles &files()
{
    // Built at the first call rather than at program start, so that it comes after the
    // QCoreApplication of main().
    static const DoubleFiles instance;
    return instance;
}

// Opens the named connection, or opens it again with new options. A failure is not reported here:
// the caller checks isOpen() and prints lastError(), which puts the failure at the test's own
// line.
QSqlDatabase openOracle(const QString &name, const QString &options = QString())
{
    DriverKind::standard().makeAvailable();
    // A name is used more than once, for example by the four data rows of
    // errorsKeepTheirOracleCode. Adding it again would replace a connection in use, so the
    // existing one is taken; the false argument keeps Qt from opening it before the settings below
    // are made.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(DriverKind::standard().name(), name);
    // Connection settings take effect at the next open, so an open session is closed first. On a
    // new connection this does nothing.
    db.close();
    db.setDatabaseName(QStringLiteral("erp.example/ORCL"));
    db.setUserName(QStringLiteral("telka"));
    db.setPassword(QStringLiteral("segredo"));
    // Set even when empty, so that options from an earlier use of the same name do not linger.
    db.setConnectOptions(options);
    db.open();
    return db;
}

// The module's connection as the session object sets it up, to the double.
void setUpOracle(DbConnection &connection, const DbConnection::WaitLimits &limits)
{
    // Stores the settings without connecting; the caller calls open() itself and handles the
    // DbError it may throw.
    connection.setDriverName(DriverKind::standard().name());
    connection.setDatabaseName(QStringLiteral("erp.example/ORCL"));
    connection.setUserName(QStringLiteral("telka"));
    connection.setPassword(QStringLiteral("segredo"));
    connection.setWaitLimits(limits);
}

// Rows of a query: a number of 38 digits, negatives, fractions and -0; texts
// with accents; CHAR; DATE; a CLOB longer than 64 KiB; NULL in each column.
QByteArray valuesScript(int rows, const QByteArray &longText)
{
    // Builds the script of one SELECT. Fields of a row are parted by tabs in column order, \N
    // stands for NULL, and a tab inside a text is written as a backslash and a t. The statement
    // text must match what the test executes.
    QByteArray s = "statement SELECT n, t, c, d, l FROM valores ORDER BY n\n"
                   "column N number\n"
                   "column T varchar2 60\n"
                   "column C char 2\n"
                   "column D date\n"
                   "column L clob\n";
    s += "row 12345678901234567890123456789012345678\tAção é ótima\tSP\t2026-12-01 13:45:07\t" + longText + "\n";
    s += "row -12.5\tçÇãÃ\tRJ\t1999-01-31\tcurto\n";
    s += "row -0\t\\N\t\\N\t\\N\t\\N\n";
    s += "row 0.000001\tx\\ty\tMG\t2000-02-29 00:00:01\t\\N\n";
    // Starts at 4 because four special rows come first, so each plain row's number equals its
    // position counted from zero. With rows = 2500 this adds 2496 rows; a value below 4 still
    // yields the four special ones.
    for (int i = 4; i < rows; ++i)
        s += "row " + QByteArray::number(i) + "\tlinha " + QByteArray::number(i) + "\tPR\t2026-01-01\tl\n";
    return s;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. A test that talks to the double writes its
// script before it connects, so it does not rely on what an earlier test left behind.
class OracleDoubleTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, and its order matters: the variables for the double, then the
    // search path of the library, then a script, and last the call that loads the client. If a
    // check fails here, QtTest skips the tests.
    void initTestCase()
    {
        files();
#ifdef Q_OS_WIN
        // ODPI looks for oci.dll beside the program, then on the PATH, as the ERP's client is found.
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../oracle-double"));
        // Put in front of the old PATH, so that the double is found before any Oracle client
        // installed on the machine.
        qputenv("PATH", QDir::toNativeSeparators(folder).toLocal8Bit() + ';' + qgetenv("PATH"));
#else
        // An ORACLE_HOME already set by whoever runs the test is respected; the path built into
        // the program is the fallback.
        if (qEnvironmentVariableIsEmpty("ORACLE_HOME"))
            qputenv("ORACLE_HOME", QByteArrayLiteral(NEOGRID_ORACLE_DOUBLE_HOME));
#endif
        // The script has to exist before the library loads: in a child run it carries the client
        // version, which could not be changed afterwards.
        files().script("");
        QVERIFY2(OracleDriver::clientProblem().isEmpty(), qPrintable(OracleDriver::clientProblem()));
    }

    // QtTest calls this after each test function and each data row, failed ones included, so a
    // test finds no log lines of the one before.
    void cleanup() { files().clearLog(); }

    // Rows across several array fetches, every column type, exact in the text forms.
    void valuesAcrossArrayFetches()
    {
        // 70003 characters, past the 65536 of a 64 KiB buffer. The letters are plain ASCII, so
        // bytes and characters count the same, and the ending "fim" shows that the last piece
        // arrived too.
        const QByteArray longText = QByteArray(70000, 'x') + "fim";
        files().script(valuesScript(2500, longText));
        QSqlDatabase db = openOracle(QStringLiteral("values"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        {
            // The inner block destroys the query before db.close(), so no statement is still open
            // on the connection when it closes.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // Asks for numbers as text. A double keeps about 15 to 17 significant digits, so the
            // 38-digit value of the first row would be rounded.
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            QVERIFY2(q.exec(QStringLiteral("SELECT n, t, c, d, l FROM valores ORDER BY n")), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("12345678901234567890123456789012345678"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("Ação é ótima"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("SP"));
            QCOMPARE(q.value(3).toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(13, 45, 7)));
            QCOMPARE(q.value(4).toString().size(), longText.size());
            QVERIFY(q.value(4).toString().endsWith(QLatin1String("fim")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("-12.5"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("çÇãÃ"));
            QCOMPARE(q.value(3).toDateTime(), QDateTime(QDate(1999, 1, 31), QTime(0, 0)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("0")); // Oracle has no -0
            for (int c = 1; c < 5; ++c)
                QVERIFY2(q.isNull(c), qPrintable(QString::number(c)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("0.000001"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("x\ty"));
            QCOMPARE(q.value(3).toDateTime(), QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1)));
            // Four rows have been read by now, and the next one holds the number 4, so the counter
            // serves as both the expected value and the row count. A row lost or repeated between
            // two array fetches breaks the match at once.
            int rows = 4;
            while (q.next()) {
                QCOMPARE(q.value(0).toString(), QString::number(rows));
                ++rows;
            }
            QCOMPARE(rows, 2500);
            // next() returns false at the end of the rows and also on a failed fetch; the error
            // type tells the two apart.
            QVERIFY2(q.lastError().type() == QSqlError::NoError, qPrintable(q.lastError().text()));
        }
        // The fetch array is set before the columns are defined, and a long
        // column counts for what ODPI allocates for it (64 KiB a row).
        const QStringList fetches = files().log(QStringLiteral("fetch "));
        QVERIFY2(fetches.size() >= 2, qPrintable(fetches.join(QLatin1Char('|'))));
        // The second word of a fetch line is the number of rows asked for.
        const int arraySize = fetches.first().section(QLatin1Char(' '), 1, 1).toInt();
        // 4u << 20 is 4194304 bytes, and at 65536 bytes a row this allows at most 64 rows in a
        // fetch. More than 1 is required as well, so that the limit does not turn into fetching
        // row by row.
        QVERIFY2(arraySize > 1 && quint64(arraySize) * 65536 <= 4u << 20, qPrintable(fetches.first()));
        db.close();
    }

    // Numbers only, the common case: the array of rows is the driver's own, not ODPI's default of 100.
    void narrowRowsFetchInLargeArrays()
    {
        // The notnull mark is what the field's Required status is checked against below.
        QByteArray s = "statement SELECT codigo FROM empresas\ncolumn CODIGO number 10 0 notnull\n";
        for (int i = 1; i <= 1500; ++i)
            s += "row " + QByteArray::number(i) + "\n";
        files().script(s);
        QSqlDatabase db = openOracle(QStringLiteral("narrow"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QVERIFY2(q.exec(QStringLiteral("SELECT codigo FROM empresas")), qPrintable(q.lastError().text()));
            QCOMPARE(q.record().field(0).requiredStatus(), QSqlField::Required);
            int rows = 0;
            // The counter goes up before the comparison, since the script numbers its rows from 1.
            while (q.next())
                QCOMPARE(q.value(0).toInt(), ++rows);
            QCOMPARE(rows, 1500);
        }
        const QStringList fetches = files().log(QStringLiteral("fetch "));
        QVERIFY2(!fetches.isEmpty() && fetches.first().section(QLatin1Char(' '), 1, 1).toInt() > 100,
                 qPrintable(fetches.join(QLatin1Char('|'))));
        db.close();
    }

    // Each bind reaches the client in the Oracle type its value has.
    void bindsInOracleTypes()
    {
        files().script("statement INSERT INTO t (a, b, c, d, e, f, g) VALUES (:a, :b, :c, :d, :e, :f, :g)\naffected 1\n");
        QSqlDatabase db = openOracle(QStringLiteral("binds"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (a, b, c, d, e, f, g) VALUES (:a, :b, :c, :d, :e, :f, :g)")));
            // A date without a time is expected as a DATE at midnight, 00:00:00.
            q.bindValue(QStringLiteral(":a"), QDate(2026, 12, 1));
            q.bindValue(QStringLiteral(":b"), QDateTime(QDate(2026, 12, 1), QTime(23, 59, 58)));
            q.bindValue(QStringLiteral(":c"), 12.0); // a company code as the host passes it
            // This is -(2^53 + 1), the first whole number of that sign that a double cannot hold.
            // Passed through a double it would arrive as -9007199254740992.
            q.bindValue(QStringLiteral(":d"), qlonglong(-9007199254740993));
            // A null that still has a type: the driver must bind it as a NUMBER and not fall back
            // to text.
            q.bindValue(QStringLiteral(":e"), QVariant(QMetaType(QMetaType::Double)));
            q.bindValue(QStringLiteral(":f"), QString()); // '' is NULL in Oracle
            q.bindValue(QStringLiteral(":g"), QStringLiteral("Ação; \"x\""));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QCOMPARE(q.numRowsAffected(), 1);
        }
        const QStringList binds = files().log(QStringLiteral("bind "));
        const QStringList expected = {
            QStringLiteral("bind A DATE 2026-12-01 00:00:00"), QStringLiteral("bind B DATE 2026-12-01 23:59:58"),
            QStringLiteral("bind C NUMBER 12"),                QStringLiteral("bind D NUMBER -9007199254740993"),
            QStringLiteral("bind E NUMBER NULL"),              QStringLiteral("bind F VARCHAR2 NULL"),
            QStringLiteral("bind G VARCHAR2 Ação; \"x\"")};
        // Looks for each line on its own, so the order in which the binds are logged does not
        // matter. The names come out in capitals although the SQL has them in small letters.
        for (const QString &line : expected)
            QVERIFY2(binds.contains(line), qPrintable(line + QStringLiteral(" not in: ") + binds.join(QLatin1Char('|'))));
        db.close();
    }

    // A decimal of more than 15 digits reaches Oracle as a NUMBER read from
    // its text with '.', whatever the session's NLS numeric characters.
    void longDecimalsBoundAsNumbers()
    {
        // Twenty significant digits, more than a double can carry, so a detour through floating
        // point would show in the logged bind.
        const QString value = QStringLiteral("-12345678901234567.891");
        // Ties the test to the path of real updates: the builder must choose Decimal for such a
        // value, and the binds below use that same type.
        QCOMPARE(UpdateSqlBuilder::bindTypeOf(FieldType::Decimal, value), ParamType::Decimal);
        files().script("statement UPDATE t SET v = :v\naffected 1\n");
        QSqlDatabase db = openOracle(QStringLiteral("decimals"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            QVERIFY(q.prepare(QStringLiteral("UPDATE t SET v = :v")));
            q.bindValue(QStringLiteral(":v"), OracleDialect().driverValue(ParamType::Decimal, value));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            // A null of the same parameter type must stay a NUMBER, so the prepared statement
            // keeps its bind type from one run to the next.
            q.bindValue(QStringLiteral(":v"), OracleDialect().driverValue(ParamType::Decimal, QVariant()));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Compares the whole list, so exactly two binds are expected, one for each exec() and in
        // that order.
        QCOMPARE(files().log(QStringLiteral("bind ")),
                 QStringList({QStringLiteral("bind V NUMBER ") + value, QStringLiteral("bind V NUMBER NULL")}));
        db.close();
    }

    // A prepared statement runs again with new values, also after finish().
    void preparedStatementRunsAgain()
    {
        // The statement text appears twice, and the "when" line picks the answer by the bound
        // value: 1 gives Um, 2 gives Dois. A stale bind would therefore return the wrong name.
        files().script("statement SELECT nome FROM empresa WHERE codigo = :codigo\n"
                       "when CODIGO 1\ncolumn NOME varchar2 40\nrow Um\n"
                       "statement SELECT nome FROM empresa WHERE codigo = :codigo\n"
                       "when CODIGO 2\ncolumn NOME varchar2 40\nrow Dois\n");
        QSqlDatabase db = openOracle(QStringLiteral("again"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QVERIFY(q.prepare(QStringLiteral("SELECT nome FROM empresa WHERE codigo = :codigo")));
        const QStringList names = {QStringLiteral("Um"), QStringLiteral("Dois"), QStringLiteral("Um")};
        for (int i = 0; i < names.size(); ++i) {
            // The runs bind 1, 2 and 1 again, so the last one also shows that the result of the
            // second is gone.
            q.bindValue(QStringLiteral(":codigo"), i == 1 ? 2 : 1);
            QVERIFY2(q.exec(), qPrintable(QStringLiteral("run %1: %2").arg(i).arg(q.lastError().text())));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), names.at(i));
            // Covers both ways to run again: the second run starts while the first result is still
            // open, the third after finish().
            if (i == 1)
                q.finish();
        }
        q.finish();
        db.close();
    }

    // An error at each step keeps Oracle's code and message.
    void errorsKeepTheirOracleCode_data()
    {
        // Each row names the step at which the double fails and the code expected from
        // lastError(). The rule is a script line that the test adds below the rows of its
        // statement.
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("code");
        QTest::addRow("prepare") << QByteArray("error prepare 911 ORA-00911: invalid character") << QStringLiteral("ORA-00911");
        QTest::addRow("bind") << QByteArray("error bind 1036 ORA-01036: illegal variable name/number") << QStringLiteral("ORA-01036");
        QTest::addRow("execute") << QByteArray("error execute 942 ORA-00942: table or view does not exist") << QStringLiteral("ORA-00942");
        // Three of the four scripted rows are delivered before the error, which the test checks by
        // counting.
        QTest::addRow("fetch") << QByteArray("error fetch after 3 1722 ORA-01722: invalid number") << QStringLiteral("ORA-01722");
    }
    void errorsKeepTheirOracleCode()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, code);
        files().script("statement SELECT x FROM t WHERE y = :y\ncolumn X number\nrow 1\nrow 2\nrow 3\nrow 4\n" + rule + "\n");
        QSqlDatabase db = openOracle(QStringLiteral("errors"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The error of the first step may surface in prepare() or in exec(). Either way ok
            // ends up false, the loop below is skipped, and lastError() holds the code.
            bool ok = q.prepare(QStringLiteral("SELECT x FROM t WHERE y = :y"));
            if (ok) {
                q.bindValue(QStringLiteral(":y"), 1);
                ok = q.exec();
            }
            int rows = 0;
            while (ok && q.next())
                ++rows;
            if (code == QLatin1String("ORA-01722"))
                QCOMPARE(rows, 3);
            QCOMPARE(q.lastError().nativeErrorCode(), code);
            // The text must begin with the code and a colon, as in "ORA-00942:", so nothing may be
            // put in front of Oracle's message.
            QVERIFY2(q.lastError().databaseText().startsWith(code + QLatin1Char(':')), qPrintable(q.lastError().text()));
        }
        db.close();
    }

    // Outside a transaction a change commits with its own call; inside one, at the commit.
    void transactions()
    {
        files().script("statement UPDATE t SET a = 1\naffected 2\n");
        QSqlDatabase db = openOracle(QStringLiteral("transactions"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE t SET a = 1")));
        QCOMPARE(q.numRowsAffected(), 2);
        QVERIFY(files().log().contains(QStringLiteral("execute commit-on-success 1")));
        // Drops the line of the execute outside a transaction, so that the list compared below
        // starts with the first transaction.
        files().clearLog();
        QVERIFY(db.transaction());
        QVERIFY(q.exec(QStringLiteral("UPDATE t SET a = 1")));
        QVERIFY(db.rollback());
        QVERIFY(db.transaction());
        QVERIFY(q.exec(QStringLiteral("UPDATE t SET a = 1")));
        QVERIFY(db.commit());
        // An exact list in order: the executes inside a transaction use the default mode, and each
        // transaction ends with a single rollback or commit. An extra commit anywhere would make
        // the comparison fail.
        QCOMPARE(files().log().filter(QRegularExpression(QStringLiteral("^(execute|commit|rollback)"))),
                 QStringList({QStringLiteral("execute default 1"), QStringLiteral("rollback"), QStringLiteral("execute default 1"),
                              QStringLiteral("commit")}));
        db.close();
    }

    // A break from another thread ends a running call with ORA-01013.
    void breakEndsARunningCall()
    {
        files().script("statement SELECT 1 FROM DUAL\ncolumn 1 number\nrow 1\ndelay execute 20000\n");
        QSqlDatabase db = openOracle(QStringLiteral("break"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        // Taken on this thread before the breaker starts. The thread holds a bare pointer, so the
        // connection must stay open until the join.
        dpiConn *session = OracleDriver::connectionHandle(db);
        QVERIFY(session);
        // Waits 300 ms so that exec() has time to enter its 20000 ms delay; a break sent before
        // the call began would have no running call to end.
        std::thread breaker([session] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            OracleDriver::breakCall(session);
        });
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db);
        const bool ok = q.exec(QStringLiteral("SELECT 1 FROM DUAL"));
        // Joined before any check, since a failed QVERIFY returns from the test, and destroying a
        // thread that is still joinable ends the whole program.
        breaker.join();
        QVERIFY(!ok);
        // Half the scripted delay: a longer time would mean that the call ran on despite the
        // break.
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("ORA-01013"));
        db.close();
    }

    // The client's call timeout (19c: ORA-03156) worded as the statement limit.
    void callTimeoutWordedAsTheStatementLimit()
    {
        files().script("statement SELECT 1 FROM DUAL\ncolumn 1 number\nrow 1\ndelay execute 20000\n");
        QSqlDatabase db = openOracle(QStringLiteral("timeout"), QStringLiteral("CALL_TIMEOUT=300;"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        // The option is in milliseconds and must reach the client when the connection opens,
        // before any statement runs.
        QVERIFY(files().log().contains(QStringLiteral("call-timeout 300")));
        QSqlQuery q(db);
        QVERIFY(!q.exec(QStringLiteral("SELECT 1 FROM DUAL")));
        const QSqlError error = q.lastError();
        QCOMPARE(error.nativeErrorCode(), QStringLiteral("ORA-03156"));
        // The server's code is turned into the user's wording here; the test checks the start of
        // the sentence, so the rest may vary.
        QVERIFY2(DriverWording::whyServerEndedStatement(error.nativeErrorCode(), error.databaseText())
                     .startsWith(QLatin1String("Tempo limite do comando esgotado")),
                 qPrintable(error.text()));
        db.close();
    }

    // Oracle's call-timeout codes of every client are the statement limit.
    void callTimeoutCodesWorded_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"DPI-1067", "ORA-03156", "ORA-03136", "ORA-12161"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void callTimeoutCodesWorded()
    {
        QFETCH(QString, code);
        // The message text is empty, so the code alone has to be enough for the wording.
        QVERIFY(DriverWording::whyServerEndedStatement(code, QString()).startsWith(QLatin1String("Tempo limite do comando esgotado")));
    }

    // A statement limit of a day or more still connects: the call timeout is clamped to what the client takes.
    void largeStatementLimitStillConnects()
    {
        files().script("");
        DbConnection connection;
        // The middle value is the statement limit in seconds: 86400 s times 1000 is the 86400000
        // ms looked for in the log.
        setUpOracle(connection, {0, 86400, 600});
        try {
            connection.open();
        } catch (const DbError &e) {
            // Caught so that the failure shows the connection's own message; an exception must not
            // leave a test function.
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(connection.isOpen());
        QVERIFY2(files().log().contains(QStringLiteral("call-timeout 86400000")), qPrintable(files().log().join(QLatin1Char('|'))));
        connection.close();
    }

    // A client before 18 has no call timeout: the watch breaks a stalled call,
    // and the session it gave up on is replaced, so that later errors are their own.
    void olderClientReopensAfterAStall()
    {
        // Without the variable this is the parent: it starts the same program for this one test
        // with the variable set, and the child skips this block and runs the part below it. A new
        // process is needed because this one has already loaded the client with another version.
        if (qEnvironmentVariableIsEmpty("NEOGRID_DOUBLE_CLIENT")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("NEOGRID_DOUBLE_CLIENT"), QStringLiteral("12.1.0.2.0"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("olderClientReopensAfterAStall")});
            QVERIFY(child.waitForFinished(60000));
            // The exit code of QtTest is the number of failures, so 0 means the child passed. Its
            // output, with the error channel merged in, becomes the failure message.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
            return;
        }
        // "once" delays the first execute alone, so a later call cannot stall for the same reason.
        // The second statement has an error of its own, to be told apart from the stall.
        files().script("statement SELECT 1 FROM DUAL\ncolumn 1 number\nrow 1\ndelay execute once 20000\n"
                       "statement SELECT x FROM falta\nerror execute 942 ORA-00942: table or view does not exist\n");
        DbConnection connection;
        // Short limits, so that the watch gives up long before the 20000 ms delay would end.
        setUpOracle(connection, {0, 1, 1});
        connection.open();
        QVERIFY(files().log(QStringLiteral("call-timeout")).isEmpty()); // 12c has none
        // Runs one statement and returns its error message, or an empty text if it succeeded. The
        // query is destroyed on return, so none is left open when the session is replaced.
        const auto errorOf = [&](const char *sql) {
            DbQuery q(&connection);
            q.setSql({QString::fromLatin1(sql)});
            try {
                q.open();
            } catch (const DbError &e) {
                return e.message();
            }
            return QString();
        };
        const QString stalled = errorOf("SELECT 1 FROM DUAL");
        QVERIFY2(stalled.startsWith(QStringLiteral("Tempo de espera esgotado: o servidor não respondeu")), qPrintable(stalled));
        // Giving up on the call does not open a new session by itself: the second attach appears
        // after reopenIfLost().
        QCOMPARE(files().log(QStringLiteral("attach")).size(), 1);
        connection.reopenIfLost();
        QCOMPARE(files().log(QStringLiteral("attach")).size(), 2);
        const QString later = errorOf("SELECT x FROM falta");
        QVERIFY2(later.contains(QLatin1String("ORA-00942")) && !later.contains(QLatin1String("Tempo de espera")), qPrintable(later));
        connection.close();
    }

    // A lost connection fails its statement with Oracle's code; the connection opened again works.
    void lostConnectionThenReconnect()
    {
        // "once" uses the rule up at the first execute, so a later execute on a new session gets
        // the row.
        files().script("statement SELECT 1 FROM DUAL\ncolumn 1 number\nrow 1\n"
                       "error execute once 3113 ORA-03113: end-of-file on communication channel\n");
        QSqlDatabase db = openOracle(QStringLiteral("lost"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            QVERIFY(!q.exec(QStringLiteral("SELECT 1 FROM DUAL")));
            QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("ORA-03113"));
            // No rule covers this second run. The session is already dead, so the code changes
            // from 3113, connection broken, to 3114, not connected.
            QVERIFY(!q.exec(QStringLiteral("SELECT 1 FROM DUAL")));
            QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("ORA-03114"));
        }
        db.close();
        // Opens with the settings kept in the connection; nothing has to be set again.
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT 1 FROM DUAL")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        db.close();
    }

    // LibExit gives the client back (ODPI's global environment freed then,
    // not inside the library's unload); a later connection loads it again.
    void releasedClientLoadsAgain()
    {
        files().script("statement SELECT 1 FROM DUAL\ncolumn 1 number\nrow 1\n");
        QSqlDatabase db = openOracle(QStringLiteral("released"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        // The session is closed before the client is given back, so no connection still depends on
        // the environment about to be freed.
        db.close();
        // Cleared so that a "free environment" line found below can come from releaseClient() and
        // not from the open or close before it.
        files().clearLog();
        OracleDriver::releaseClient();
        QVERIFY2(files().log(QStringLiteral("free environment")).size() >= 1, qPrintable(files().log().join(QLatin1Char('\n'))));
        OracleDriver::releaseClient(); // again: nothing left to give back
        // The same connection name is used on purpose: the driver object from before the release
        // must be able to load the client again.
        db = openOracle(QStringLiteral("released"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT 1 FROM DUAL")) && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toInt(), 1);
        db.close();
    }
};

// The application object comes first because initTestCase() and the child run use its paths. The
// arguments go on to QtTest, which lets the parent name a single test, and the returned number of
// failures is what the parent reads as the exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OracleDoubleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_oracledouble.moc"
