// The catalog of the module's statements against the stand-in: every run
// query's columns are of the kinds its entry says the files need, which is
// what neogrid-export --check holds Oracle's description of them to.

#include "DatabaseTestCase.h"
#include "DbQuery.h"
#include "StatementCatalog.h"

#include <QTest>

class StatementCatalogTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    StatementCatalogTest()
        : DatabaseTestCase(QStringLiteral("tst_statementcatalog"))
    {
    }

private slots:
    void runQueriesGiveTheColumnsTheFilesNeed()
    {
        const auto connection = m_db->connection();
        int described = 0;
        for (const StatementCatalog::Entry &entry : StatementCatalog::run(connection->dialect())) {
            if (entry.columns.isEmpty())
                continue;
            DbQuery query(connection.get());
            query.setSql(entry.sql.split(QLatin1Char('\n')));
            for (int i = 0; i < query.params().count(); ++i) {
                DbParam &p = query.params().at(i);
                if (p.name().startsWith(QLatin1String("data"), Qt::CaseInsensitive))
                    p.setDate(QDate(2026, 12, 1));
                else
                    p.setFloat(1);
            }
            query.open();
            QVector<FieldType> types;
            for (int i = 0; i < query.fieldCount(); ++i)
                types.append(query.field(i).type());
            QVERIFY2(StatementCatalog::columnLetters(types) == entry.columns, qPrintable(entry.title));
            ++described;
        }
        QCOMPARE(described, 9); // the selection, the three header and trailer queries, the five files
    }
};

QTEST_GUILESS_MAIN(StatementCatalogTest)
#include "tst_statementcatalog.moc"
