// The session object: the set-up after every opening of the shared
// connection, its order and its stop on failure, and the working company.

#include "DatabaseTestCase.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "EnvOverride.h"
#include "ErrorOf.h"
#include "GlobalLibrary.h"

#include <QTest>

#include <cfloat>
#include <cmath>

namespace {

} // namespace

// Opens the session object's connection inside the test process and asks the server what state the
// set-up left behind. library() builds the object with its company parameter, and sessionValue()
// reads a value back over the connection under test. Where order matters, a statement trace
// installed before open() records what was sent. Settings from the environment are put in place by
// an EnvOverride before the object is made, and the driver is chosen once in initTestCase().
class SessionTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    SessionTest()
        : DatabaseTestCase(QStringLiteral("tst_session"))
    {
    }

private:

    // The company must be set before the caller opens the connection, because the set-up that runs
    // on opening reads it. With nullopt the parameter stays absent, which is a different case from
    // an empty text.
    std::unique_ptr<TGlobal_Library> library(const QString &uri, std::optional<QString> company = QStringLiteral("7"))
    {
        auto lib = TestDatabase::sessionObject(uri);
        if (company)
            lib->DBXConnection().setParam(QStringLiteral("DEFAULT COMPANY"), *company);
        return lib;
    }

    // The query runs on c itself, since the role, settings and company belong to one server
    // session and another connection would not show them. The expression is pasted into the
    // statement as it stands, so pass fixed text only.
    static QVariant sessionValue(DbConnection &c, const QString &expression)
    {
        DbQuery q(&c);
        q.setSql({QStringLiteral("select ") + expression});
        q.open();
        return q.field(0).value();
    }

private slots:
    void initTestCase()
    {
        qputenv("NEOGRID_DRIVER", "QPSQL");
    }

    void setUpRunsInOrder()
    {
        auto lib = library(m_db->uri());
        QStringList sent;
        lib->DBXConnection().setStatementTrace([&sent](const QString &s) { sent << s; });
        lib->DBXConnection().open();
        // The first entry is the role step, whose text the trace holds back. The company shows
        // only as a placeholder, so its value is checked through the session below.
        QCOMPARE(sent, (QStringList{"<statement withheld>", "SELECT TELKA.SET_NLS_PARAMETERS()",
                                    "SELECT TELKA.PKG_TELKA_SET_EMPRESA(:empresa)"}));
        DbConnection &c = lib->DBXConnection();
        // These three reads match the three statements in turn: they show that each took effect,
        // not just that it was sent.
        QCOMPARE(sessionValue(c, "current_user").toString(), QStringLiteral("telka_user"));
        QCOMPARE(sessionValue(c, "current_setting('telka.nls_parameters')").toString(), QStringLiteral("SET"));
        QCOMPARE(sessionValue(c, "telka.pkg_telka_get_empresa()").toString(), QStringLiteral("7"));
        QVERIFY(!lib->SQLconectionThreads().isOpen());
        QVERIFY(!lib->ePDVOFFLine());
    }

    // SetEmpresa changes the server session but not the connection's parameter. The company goes
    // from 7 to 5, and closing and opening again runs the set-up with the stored 7.
    void setEmpresaLastsUntilTheSessionEnds()
    {
        auto lib = library(m_db->uri());
        DbConnection &c = lib->DBXConnection();
        c.open();
        lib->SetEmpresa(5);
        QCOMPARE(sessionValue(c, "telka.pkg_telka_get_empresa()").toString(), QStringLiteral("5"));
        QCOMPARE(c.param(QStringLiteral("DEFAULT COMPANY")), std::optional<QString>(QStringLiteral("7")));
        c.close();
        c.open();
        QCOMPARE(sessionValue(c, "telka.pkg_telka_get_empresa()").toString(), QStringLiteral("7"));
    }

    // Text that is no number counts as company 0 (the host's rule); a number
    // that is no company code is refused rather than sent to the database.
    void defaultCompanyText_data()
    {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<double>("company"); // -1: refused
        QTest::newRow("absent") << std::optional<QString>() << 0.0;
        QTest::newRow("empty") << std::optional<QString>(QString()) << 0.0;
        QTest::newRow("not a number") << std::optional<QString>(QStringLiteral("abc")) << 0.0;
        QTest::newRow("digits") << std::optional<QString>(QStringLiteral("123")) << 123.0;
        // The comma counts as the decimal separator because the test function installs Brazilian
        // settings. Both spellings give the whole number 12, while 1,5 and 1.5 are numbers with a
        // fraction and are refused.
        QTest::newRow("system decimal separator") << std::optional<QString>(QStringLiteral("12,0")) << 12.0;
        QTest::newRow("point") << std::optional<QString>(QStringLiteral("12.0")) << 12.0;
        QTest::newRow("fraction with a point") << std::optional<QString>(QStringLiteral("1.5")) << -1.0;
        QTest::newRow("fraction") << std::optional<QString>(QStringLiteral("1,5")) << -1.0;
        // Unlike "abc", these two do not fall back to company 0.
        QTest::newRow("nan") << std::optional<QString>(QStringLiteral("nan")) << -1.0;
        QTest::newRow("infinity") << std::optional<QString>(QStringLiteral("inf")) << -1.0;
        QTest::newRow("beyond the column") << std::optional<QString>(QStringLiteral("10000")) << -1.0;
        QTest::newRow("negative") << std::optional<QString>(QStringLiteral("-3")) << -1.0;
    }

    void defaultCompanyText()
    {
        QFETCH(std::optional<QString>, setting);
        QFETCH(double, company);
        // Set explicitly so that the comma rows do not depend on the machine's locale. The setting
        // is global and stays in place for the test functions that follow.
        FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)));
        DbConnection c;
        if (setting)
            c.setParam(QStringLiteral("DEFAULT COMPANY"), *setting);
        // A negative company only marks a row as refused and is never an expected result. If the
        // text were accepted, errorOf would return "<no error>" and the check would fail.
        if (company < 0)
            QVERIFY(errorOf([&] { TGlobal_Library::defaultCompany(c); }).contains(QStringLiteral("não é um código de empresa")));
        else
            QCOMPARE(TGlobal_Library::defaultCompany(c), company);
    }

    void setEmpresaRefusesWhatIsNoCode()
    {
        auto lib = library(m_db->uri());
        lib->DBXConnection().open();
        // NaN needs its own case because every ordered comparison with it is false, so a plain
        // range check would let it through. DBL_MAX is finite and whole, but far too large.
        for (double code : {std::nan(""), HUGE_VAL, -HUGE_VAL, DBL_MAX, 2.5, -1.0, 10000.0})
            QVERIFY(errorOf([&] { lib->SetEmpresa(code); }).contains(QStringLiteral("não é um código de empresa")));
        // Still the 7 from the set-up: none of the refused codes reached the session.
        QCOMPARE(sessionValue(lib->DBXConnection(), "telka.pkg_telka_get_empresa()").toString(), QStringLiteral("7"));
    }

    void absentDefaultCompanySetsZero()
    {
        auto lib = library(m_db->uri(), std::nullopt);
        lib->DBXConnection().open();
        QCOMPARE(sessionValue(lib->DBXConnection(), "telka.pkg_telka_get_empresa()").toString(), QStringLiteral("0"));
    }

    void rolePasswordSetting()
    {
        {
            // A null QByteArray makes EnvOverride unset the variable. Each block restores the
            // environment before the next one begins.
            EnvOverride unset("NEOGRID_ROLE_PASSWORD", QByteArray());
            auto lib = library(m_db->uri());
            QVERIFY(errorOf([&] { lib->DBXConnection().open(); }).contains(QStringLiteral("NEOGRID_ROLE_PASSWORD não está definida")));
            QVERIFY(!lib->DBXConnection().isOpen());
        }
        {
            EnvOverride injected("NEOGRID_ROLE_PASSWORD", "X; DROP ROLE TELKA_USER");
            auto lib = library(m_db->uri());
            QVERIFY(errorOf([&] { lib->DBXConnection().open(); }).contains(QStringLiteral("só pode conter letras, dígitos")));
        }
        {
            // Letters only, so it passes the character check of the block above and is refused by
            // the database instead.
            EnvOverride wrong("NEOGRID_ROLE_PASSWORD", "WRONGPASSWORD");
            auto lib = library(m_db->uri());
            QStringList sent;
            lib->DBXConnection().setStatementTrace([&sent](const QString &s) { sent << s; });
            const QString refused = errorOf([&] { lib->DBXConnection().open(); });
            QVERIFY2(refused.startsWith(QStringLiteral("A senha do papel TELKA_USER do banco de dados foi recusada: confira a variável"
                                                       " NEOGRID_ROLE_PASSWORD"))
                         && refused.contains(QLatin1String("ORA-01979")),
                     qPrintable(refused)); // the module's sentence, then the database's
            QCOMPARE(sent, QStringList{"<statement withheld>"}); // the later statements did not run
        }
    }

    // The installation's settings are read when the session object starts
    // and reach every session of a run: the shared one and the copies its
    // workers open (--jobs).
    void settingsHoldForEverySessionOfTheRun()
    {
        // The overrides last only as long as this lambda. The object is built while they hold, and
        // the environment is back to its former state when lib is used.
        auto lib = [&] {
            const EnvOverride qtReader("NEOGRID_PG_READER", "qt");
            const EnvOverride lockLimit("NEOGRID_LOCK_TIMEOUT", "7");
            return library(m_db->uri());
        }();
        QCOMPARE(lib->settings().waitLimits.lockSeconds, 7); // the environment changed since: the start's settings hold
        lib->DBXConnection().open();
        DbConnection worker; // as a worker copies the shared connection once it is open
        worker.copyParametersFrom(lib->DBXConnection());
        for (DbConnection *connection : {&lib->DBXConnection(), &worker}) {
            DbQuery rows(connection);
            rows.setUniDirectional(true);
            rows.setSql({QStringLiteral("select current_setting('lock_timeout') as espera")});
            rows.open();
            // A forward-only query is asked for above, yet the "qt" reader setting must keep it
            // from streaming through the client, on the worker's copy too.
            QVERIFY(!rows.streamsThroughClient());
            // The server reports the limit with its unit, so 7 seconds reads back as "7s".
            QCOMPARE(rows.field(0).asString(), QStringLiteral("7s"));
        }
    }

    void setUpStopsAtAMissingProcedure()
    {
        // Dropping the function would break the other tests, so this one gets its own database. It
        // is declared before lib, so lib and its connection go first.
        TestDatabase broken(QStringLiteral("tst_session_broken"));
        broken.adminExec(QStringLiteral("drop function telka.set_nls_parameters()"));
        auto lib = library(broken.uri());
        QStringList sent;
        lib->DBXConnection().setStatementTrace([&sent](const QString &s) { sent << s; });
        const QString error = errorOf([&] { lib->DBXConnection().open(); });
        QVERIFY2(error.contains(QLatin1String("set_nls_parameters() does not exist")), qPrintable(error));
        QCOMPARE(sent.size(), 2); // role, then the failing procedure; no SET_EMPRESA
        // A set-up that fails halfway must not leave a connection open with the role set but no
        // company.
        QVERIFY(!lib->DBXConnection().isOpen());
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
