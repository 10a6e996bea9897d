// Rewriting the filter and sort clauses of statements that screens filter or
// sort, the search dialog's statement and conditions, and how each dialect
// names and quotes a result column. Pure text: no database.

#include "OracleDialect.h"
#include "PostgresDialect.h"
#include "SearchStatement.h"
#include "StatementClauses.h"

#include <QTest>

Q_DECLARE_METATYPE(SearchStatement::LetterCase)

namespace {

const QString W = StatementClauses::WhereMarker;
const QString O = StatementClauses::OrderByMarker;

} // namespace

class StatementClausesTest : public QObject
{
    Q_OBJECT

private slots:
    void quoteIdentifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "CODIGO" << "\"CODIGO\"";
        QTest::newRow("accents and blank") << "Razão Social" << "\"Razão Social\"";
        QTest::newRow("embedded quote doubled") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("an attempt to break out") << "x\" from t; drop table y; --" << "\"x\"\" from t; drop table y; --\"";
    }

    void quoteIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(StatementClauses::quoteIdentifier(name), quoted);
    }

    void withCondition_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        const QString c = QStringLiteral("WHERE x = :v");
        QTest::newRow("fresh markers") << QStringList{"select", W, O} << QStringList{"select", W, c, O};
        QTest::newRow("earlier condition replaced, sort kept")
            << QStringList{"select", W, "WHERE y = :v", O, "ORDER BY \"Y\""} << QStringList{"select", W, c, O, "ORDER BY \"Y\""};
        QTest::newRow("last WHERE marker counts") << QStringList{"a " + W, "b", W, "WHERE old", O}
                                                  << QStringList{"a " + W, "b", W, c, O};
        QTest::newRow("no markers: appended") << QStringList{"select"} << QStringList{"select", W, c};
        // Lines go only up to an ORDER BY marker: without one nothing goes.
        QTest::newRow("no ORDER BY marker") << QStringList{"select", W, "WHERE old"} << QStringList{"select", W, c, W, "WHERE old"};
    }

    void withCondition()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(StatementClauses::withCondition(lines, QStringLiteral("WHERE x = :v")), expected);
    }

    void sorts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("search");
        QTest::addColumn<QStringList>("grid");
        const QString s = QStringLiteral("ORDER BY \"Z\"");
        QTest::newRow("no marker") << QStringList{"select"} << QStringList{"select", O, s} << QStringList{"select", W, O, s};
        QTest::newRow("earlier sort replaced") << QStringList{"select", W, O, "ORDER BY \"A\""} << QStringList{"select", W, O, s}
                                               << QStringList{"select", W, O, s};
        QTest::newRow("marker on the first line") << QStringList{O, "x"} << QStringList{O, s} << QStringList{O, "x", W, O, s};
        QTest::newRow("the last marker counts") << QStringList{"a", O, "b", O, "c"} << QStringList{"a", O, "b", O, s}
                                                << QStringList{"a", O, "b", O, s};
    }

    void sorts()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, search);
        QFETCH(QStringList, grid);
        QCOMPARE(StatementClauses::withSearchSort(lines, QStringLiteral("\"Z\"")), search);
        QCOMPARE(StatementClauses::withGridSort(lines, QStringLiteral("\"Z\"")), grid);
    }

    // Oracle reports unquoted names in upper case; the stand-in presents its folded names so too.
    void columnNames_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("presented");
        QTest::addColumn<QString>("quotedOnPostgres");
        QTest::newRow("unquoted name") << "codigo_empresa" << "CODIGO_EMPRESA" << "\"codigo_empresa\"";
        QTest::newRow("quoted alias") << "Data" << "Data" << "\"Data\"";
        QTest::newRow("quoted alias with accents") << "Código" << "Código" << "\"Código\"";
        QTest::newRow("unquoted with digits") << "col1" << "COL1" << "\"col1\"";
        QTest::newRow("quote inside") << "a\"B" << "a\"B" << "\"a\"\"B\"";
    }

    void columnNames()
    {
        QFETCH(QString, reported);
        QFETCH(QString, presented);
        QFETCH(QString, quotedOnPostgres);
        QCOMPARE(PostgresDialect().presentedName(reported), presented);
        QCOMPARE(PostgresDialect().quotedColumn(presented), quotedOnPostgres);
        QCOMPARE(OracleDialect().presentedName(presented), presented);
        QCOMPARE(OracleDialect().quotedColumn(presented), StatementClauses::quoteIdentifier(presented));
    }

    void searchStatementLines()
    {
        QCOMPARE(SearchStatement::wrapped(OracleDialect(), QStringLiteral("select a from t"), QStringLiteral(" A ")),
                 (QStringList{"SELECT * FROM (", "select a from t", ")", W, O, "ORDER BY \"A\""}));
        // A caller's sort column holding a quote stays one quoted name.
        QCOMPARE(SearchStatement::wrapped(OracleDialect(), QStringLiteral("select a from t"), QStringLiteral("A\" desc, \"B")).last(),
                 QStringLiteral("ORDER BY \"A\"\" desc, \"\"B\""));
        QCOMPARE(SearchStatement::wrapped(PostgresDialect(), QStringLiteral("select a from t"), QString()),
                 (QStringList{"SELECT * FROM (", "select a from t", ") derived", W, O}));
    }

    void whereLines_data()
    {
        QTest::addColumn<QString>("operatorCaption");
        QTest::addColumn<SearchStatement::LetterCase>("letterCase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("value");
        using LC = SearchStatement::LetterCase;
        QTest::newRow("begins, upper") << "Iniciado" << LC::Upper << " ação b\t" << "WHERE UPPER(\"NOME\") LIKE :valor_pesquisa"
                                       << "AçãO B%";
        QTest::newRow("ends, lower") << "Finalizado" << LC::Lower << "ÁB" << "WHERE LOWER(\"NOME\") LIKE :valor_pesquisa" << "%Áb";
        QTest::newRow("contains, as typed") << "Contendo" << LC::AsTyped << "50%_x" << "WHERE \"NOME\" LIKE :valor_pesquisa"
                                            << "%50%_x%";
        QTest::newRow("comparison, as typed") << ">=" << LC::AsTyped << "x' or '1'='1" << "WHERE \"NOME\" >= :valor_pesquisa"
                                              << "x' or '1'='1";
    }

    void whereLines()
    {
        QFETCH(QString, operatorCaption);
        QFETCH(SearchStatement::LetterCase, letterCase);
        QFETCH(QString, text);
        QFETCH(QString, oracle);
        QFETCH(QString, value);
        const auto condition = SearchStatement::whereLine(OracleDialect(), QStringLiteral("NOME"), operatorCaption, text, letterCase);
        QCOMPARE(condition.sql, oracle);
        QCOMPARE(condition.value, value);
        // The stand-in names the folded column and casts where Oracle converts by itself; the value is the same.
        const auto pg = SearchStatement::whereLine(PostgresDialect(), QStringLiteral("NOME"), operatorCaption, text, letterCase);
        QVERIFY2(pg.sql.contains(QLatin1String("\"nome\"")), qPrintable(pg.sql));
        QCOMPARE(pg.value, value);
    }
};

QTEST_GUILESS_MAIN(StatementClausesTest)
#include "tst_statementclauses.moc"
