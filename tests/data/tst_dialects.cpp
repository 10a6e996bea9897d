// Named parameters and the two dialects. The Oracle dialect must yield the
// host's statements exactly as the module has always sent them.

#include "DbError.h"
#include "DriverKind.h"
#include "OracleDialect.h"
#include "ParsedSql.h"
#include "PostgresDialect.h"

#include <QTest>

// ParsedSql::parse() finds the named parameters, and a dialect turns the text and that result into
// what its driver accepts. The fragment tests compare whole strings, so spacing and letter case in
// a dialect's output count as part of its contract.
class DialectsTest : public QObject
{
    Q_OBJECT

private slots:
    void parameterNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("occurrences");
        // A parameter keeps the spelling of its first use. Three spellings of one name give a
        // single entry in names but three occurrences, since each place in the text has to be
        // found again when markers are written.
        QTest::newRow("repeated, any case") << "select :Data_inicial, :DATA_INICIAL - 1, :data_inicial"
                                            << QStringList{"Data_inicial"} << 3;
        QTest::newRow("numeric name") << "SELECT x FROM t WHERE k = :1" << QStringList{"1"} << 1;
        // Colons inside single-quoted text and double-quoted names do not start a parameter, not
        // even after the doubled quote in 'it''s :d', which leaves :e alone.
        QTest::newRow("quoted texts and names") << "select ':a', \"b:c\", 'it''s :d', :e" << QStringList{"e"} << 1;
        // The line comment ends at the newline and the block comment at its closing mark. Scanning
        // must resume after both, or :c would be missed.
        QTest::newRow("comments") << "select 1 -- :a\n/* :b */ from t where x = :c" << QStringList{"c"} << 1;
        // Neither the double colon of a cast nor the colon of := begins a name, so only :p counts.
        QTest::newRow("cast and assignment") << "select x::text from t; begin v := :p; end;" << QStringList{"p"} << 1;
        QTest::newRow("format with colons") << "select to_char(d, 'HH24:MI:SS') from t" << QStringList{} << 0;
        QTest::newRow("two names in order") << "where a = :codigo_empresa and d <= :data_final and b = :CODIGO_EMPRESA"
                                            << QStringList{"codigo_empresa", "data_final"} << 3;
    }

    void parameterNames()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QFETCH(int, occurrences);
        const ParsedSql parsed = ParsedSql::parse(sql);
        QCOMPARE(parsed.names, names);
        QCOMPARE(parsed.occurrences.size(), occurrences);
    }

    void paramsKeepValuesAndIgnoreCase()
    {
        DbParams params;
        params.rebuild({"codigo_empresa"});
        params.byName("CODIGO_EMPRESA").setFloat(7);
        // The second rebuild spells the name differently and adds another. The value 7 and its
        // type must survive because names are matched without regard to case, while a name absent
        // from the list raises DbError.
        params.rebuild({"Codigo_Empresa", "data_final"});
        QCOMPARE(params.count(), 2);
        QCOMPARE(params.byName("codigo_empresa").value().toDouble(), 7.0);
        QCOMPARE(params.byName("codigo_empresa").type(), ParamType::Float);
        QVERIFY_THROWS_EXCEPTION(DbError, params.byName("data_inicial"));
    }

    // Qt's Oracle driver fetches one row per round trip unless it is told to prefetch.
    void oracleConnectionPrefetches()
    {
        const QString options = OracleDialect().connectOptions();
        // The closing semicolon belongs to the check: without it a setting of 10000 would match as
        // well.
        QVERIFY(options.contains(QLatin1String("OCI_ATTR_PREFETCH_ROWS=1000;")));
        QVERIFY(options.contains(QLatin1String("OCI_ATTR_PREFETCH_MEMORY=")));
        QCOMPARE(PostgresDialect().connectOptions(), QString());
    }

    void postgresMarkers()
    {
        const QString sql = "select :a, :B, :A from t where x = :b";
        // Markers are numbered by distinct name, not by occurrence: :a and :A share $1, :B and :b
        // share $2, so four places need only two bound values. Oracle takes named parameters, so
        // its text stays untouched.
        QCOMPARE(PostgresDialect().driverSql(sql, ParsedSql::parse(sql)), QStringLiteral("select $1, $2, $1 from t where x = $2"));
        QCOMPARE(OracleDialect().driverSql(sql, ParsedSql::parse(sql)), sql);
    }

    // The host's own statements, built from the Oracle fragments.
    void oracleStatements()
    {
        const SqlDialect &o = SqlDialect::oracle();
        QCOMPARE(o.enableRole("TELKA_USER", "ABC123"), QStringLiteral("SET ROLE TELKA_USER IDENTIFIED BY ABC123"));
        QCOMPARE(o.callProcedure("TELKA.SET_NLS_PARAMETERS"), QStringLiteral("BEGIN TELKA.SET_NLS_PARAMETERS; END;"));
        QCOMPARE(o.callProcedure("TELKA.PKG_TELKA.SET_EMPRESA", {":empresa"}),
                 QStringLiteral("BEGIN TELKA.PKG_TELKA.SET_EMPRESA(:empresa); END;"));
        // fromDual() brings its own leading space and keeps the keyword as the caller wrote it,
        // FROM here and from in the next statement.
        QCOMPARE("SELECT " + o.nextValue("telka_ven.sq_historico_neogrid") + " SEQUENCIAL" + o.fromDual("FROM"),
                 QStringLiteral("SELECT telka_ven.sq_historico_neogrid.NEXTVAL SEQUENCIAL FROM DUAL"));
        QCOMPARE("SELECT " + o.nvl(o.functionCall("telka.pkg_telka.get_NO_INSERT"), "0") + " NO_INSERT" + o.fromDual("from"),
                 QStringLiteral("SELECT NVL(telka.pkg_telka.get_NO_INSERT,0) NO_INSERT from DUAL"));
        QCOMPARE(o.serverClock(), QStringLiteral("SYSDATE"));
        QCOMPARE(o.concat({"'('", o.numberToChar("e.codigo_empresa", "09"), "') '", "e.razao_social"}),
                 QStringLiteral("'('||to_char(e.codigo_empresa,'09')||') '||e.razao_social"));
        QCOMPARE(o.dateToChar("trunc(sysdate)", "YYYYMMDD"), QStringLiteral("to_char(trunc(sysdate),'YYYYMMDD')"));
        // The join comes in two parts that the caller places separately. The from item starts with
        // its own comma, so it can only follow another table, and the (+) stands on the joined
        // table's column, which keeps rows of e that have no match.
        const auto join = o.outerJoin("telka_mat.fornecedor f", "e.integracao_neogrid_fornec", "f.codigo_fornecedor");
        QCOMPARE(join.fromItem, QStringLiteral(",telka_mat.fornecedor f"));
        QCOMPARE(join.whereCondition, QStringLiteral("e.integracao_neogrid_fornec = f.codigo_fornecedor (+)"));
        QCOMPARE(o.derivedTable("select 1 from dual", "t"), QStringLiteral("(select 1 from dual) t"));
    }

    void postgresFragments()
    {
        const SqlDialect &p = SqlDialect::postgres();
        // The password passed in does not appear in the statement; the caller has to bind it to
        // :role_password. The Oracle form writes it into the text instead.
        QCOMPARE(p.enableRole("TELKA_USER", "SECRET"), QStringLiteral("SELECT telka.set_role('TELKA_USER', :role_password)"));
        QVERIFY(!p.enableRole("TELKA_USER", "SECRET").contains("SECRET"));
        // PostgreSQL has no packages, so the package and the routine are joined by an underscore
        // into one function name within the schema.
        QCOMPARE(p.callProcedure("TELKA.PKG_TELKA.SET_EMPRESA", {":empresa"}),
                 QStringLiteral("SELECT TELKA.PKG_TELKA_SET_EMPRESA(:empresa)"));
        // The empty parentheses are required in a PostgreSQL call, while the Oracle form leaves
        // them out.
        QCOMPARE(p.functionCall("telka.pkg_telka.get_NO_INSERT"), QStringLiteral("telka.pkg_telka_get_NO_INSERT()"));
        QCOMPARE(p.fromDual("FROM"), QString());
        // An empty alias is replaced by a fixed one, so the subquery still has a name.
        QCOMPARE(p.derivedTable("select 1", QString()), QStringLiteral("(select 1) derived"));
    }

    void driverChoice()
    {
        QCOMPARE(DriverKind::named("QOCI").dialect().name(), QStringLiteral("Oracle"));
        QCOMPARE(DriverKind::named("QPSQL").dialect().name(), QStringLiteral("PostgreSQL"));
        // An unknown driver name raises an error instead of falling back to one of the two
        // dialects.
        QVERIFY_THROWS_EXCEPTION(DbError, DriverKind::named("QMYSQL"));
    }

    // Bound values: the stand-in receives wall-clock dates and, like Oracle, NULL for an empty text.
    void postgresValues()
    {
        PostgresDialect p;
        QCOMPARE(p.driverValue(ParamType::Date, QDate(2024, 3, 31)).toString(), QStringLiteral("2024-03-31"));
        // The text carries no time zone, so the server receives the clock time as given, always
        // with milliseconds.
        QCOMPARE(p.driverValue(ParamType::DateTime, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 58))).toString(),
                 QStringLiteral("2024-03-31 23:59:58.000"));
        QVERIFY(p.driverValue(ParamType::Text, QString("")).isNull());
        QCOMPARE(p.driverValue(ParamType::Float, 7).toDouble(), 7.0);
    }
};

QTEST_GUILESS_MAIN(DialectsTest)
#include "tst_dialects.moc"
