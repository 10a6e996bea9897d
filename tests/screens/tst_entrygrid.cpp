// The list screen: the buttons follow the main query; the inert menu; the company list.

#include "DatabaseTestCase.h"
#include "DbGrid.h"
#include "DbQuery.h"
#include "EntryGrid.h"
#include "SpeedButton.h"

#include <QAction>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A list of companies, as a derived screen supplies it.
class CompanyList : public TCF_EntryGridXE
{
public:
    // The query, its source and the grid are joined here, and formCreated runs last, when the grid
    // already sits in the layout.
    explicit CompanyList(DbConnection &c)
        : TCF_EntryGridXE(c)
    {
        // The parameter lets a test choose how many rows it gets from the three codes 2, 5 and
        // 123: from 0 it gets all three, from 123 one, from 1000 none.
        MainTable->setSql({QStringLiteral("select codigo_empresa, razao_social from telka_fis.empresa"),
                           QStringLiteral(" where codigo_empresa >= :desde order by codigo_empresa")});
        // A deleted record leaves only the cached rows, so the table keeps its three companies for
        // the tests that follow.
        MainTable->setCachedUpdates(true);
        MainTable->setUpdateTable(QStringLiteral("telka_fis.empresa"));
        dsMainTable->setDataSet(MainTable);
        grid = new DbGrid(this);
        grid->bind(dsMainTable);
        static_cast<QVBoxLayout *>(layout())->addWidget(grid);
        formCreated();
    }

    // Each opening sets the button states anew. The query is closed first so that it runs again
    // with the new lower limit.
    void openFrom(int code)
    {
        MainTable->close();
        MainTable->paramByName(QStringLiteral("desde")).setFloat(code);
        MainTable->open();
    }

    DbGrid *grid;
};

} // namespace

class EntryGridTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    EntryGridTest()
        : DatabaseTestCase(QStringLiteral("tst_entrygrid"))
    {
    }

private:
    // Four buttons, then their four menu items in the same order. The second half of a list should
    // repeat the first, as each item mirrors its button.
    static QList<bool> states(CompanyList &s)
    {
        return {s.btnNovo->isEnabled(), s.btnAltera->isEnabled(), s.btnExclui->isEnabled(), s.btnImprime->isEnabled(),
                s.Novo1->isEnabled(), s.Altera1->isEnabled(), s.Exclui1->isEnabled(), s.Imprime1->isEnabled()};
    }

private slots:
    void initTestCase()
    {
        // Inserted once for all tests. The codes have one and three digits, which the company list
        // formats differently.
        m_db->adminExec(QStringLiteral("insert into telka_fis.empresa (codigo_empresa, razao_social) values"
                                       " (2, 'Dois'), (5, 'Cinco'), (123, 'Cento e Vinte e Tres')"));
    }

    void buttonsFollowTheRows()
    {
        CompanyList screen(*m_connection);
        screen.openFrom(0);
        // The inner parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(states(screen), (QList<bool>{true, true, true, true, true, true, true, true}));
        screen.openFrom(1000); // no rows
        // Only Novo stays enabled without rows, as an insertion needs no current record.
        QCOMPARE(states(screen), (QList<bool>{true, false, false, false, true, false, false, false}));
        // The two flags are read when the query opens, so the states change only with the next
        // openFrom.
        screen.notInsert = true;
        screen.notDelete = true;
        screen.openFrom(0);
        // Exclui keeps the state the empty opening gave it
        QCOMPARE(states(screen), (QList<bool>{false, true, false, true, false, true, false, true}));
    }

    void hiddenButtonKeepsItsState()
    {
        CompanyList screen(*m_connection);
        // Hidden before the opening: an empty result would otherwise disable it, as it does
        // btnAltera.
        screen.btnExclui->hide();
        screen.openFrom(1000);
        QVERIFY(screen.btnExclui->isEnabled());
        QVERIFY(screen.Exclui1->isEnabled()); // the item mirrors the hidden button
        QVERIFY(!screen.btnAltera->isEnabled());
        QVERIFY(screen.btnLocaliza->isEnabled()); // never touched
    }

    void deletingTheLastRowDisablesTheButtons()
    {
        CompanyList screen(*m_connection);
        // 123 is the highest code, so exactly one row is open and deleting it leaves none.
        screen.openFrom(123);
        QVERIFY(screen.btnAltera->isEnabled());
        screen.MainTable->deleteRecord(); // cached: the after-delete event runs HabilitaBotoes
        QVERIFY(!screen.btnAltera->isEnabled());
        QVERIFY(!screen.btnExclui->isEnabled());
        QVERIFY(!screen.btnImprime->isEnabled());
    }

    void inertMenuAndExit()
    {
        CompanyList screen(*m_connection);
        int inserted = 0;
        connect(screen.Novo1, &QAction::triggered, this, [&inserted] { ++inserted; });
        screen.openFrom(0);
        screen.show();
        // Without an active window there is no focus widget to send the key to.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QVERIFY(!screen.Localizar->isVisible());
        QVERIFY(!screen.LimparFiltro->isVisible());
        QVERIFY(screen.btnPesquisa->isHidden());
        screen.grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(inserted, 0); // the menu belongs to no control: its shortcuts do nothing
        screen.btnSair->click();
        QVERIFY(!screen.isVisible());
    }

    void companyListOfTheUser()
    {
        CompanyList screen(*m_connection);
        screen.qryEmpresa->open();
        QCOMPARE(screen.qryEmpresa->recordCount(), 3);
        QStringList names;
        for (; !screen.qryEmpresa->eof(); screen.qryEmpresa->next())
            names << screen.qryEmpresa->fieldByName(QStringLiteral("razao_social")).asString();
        // The code has room for two digits, so 2 becomes 02 while 123 does not fit and turns into
        // hash marks. The rows are not sorted by name, or Cento would come first.
        QCOMPARE(names, (QStringList{"( 02) Dois", "( 05) Cinco", "(###) Cento e Vinte e Tres"}));

        // A user without rows in this table sees every company; a single row for company 5 narrows
        // the list to that one. The name comes from the environment.
        m_db->adminExec(QStringLiteral("insert into telka.usuario_empresa values ('%1', 5)").arg(TestDatabase::requiredEnv("NEOGRID_TEST_USER")));
        screen.qryEmpresa->close();
        screen.qryEmpresa->open();
        // Removed before the checks, because a failed QCOMPARE leaves the function at once and the
        // row would stay for later tests.
        m_db->adminExec(QStringLiteral("delete from telka.usuario_empresa"));
        QCOMPARE(screen.qryEmpresa->recordCount(), 1);
        QCOMPARE(screen.qryEmpresa->fieldByName(QStringLiteral("codigo_empresa")).asString(), QStringLiteral("5"));
    }
};

QTEST_MAIN(EntryGridTest)
#include "tst_entrygrid.moc"
