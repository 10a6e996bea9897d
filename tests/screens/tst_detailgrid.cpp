// The detail-entry screen on a company row: saving in a transaction, deleting,
// the close question, the read-only lock, the permission checks, sorting by a
// column title and the Enter variant.

#include "DatabaseTestCase.h"
#include "DbEdit.h"
#include "DbError.h"
#include "DbGrid.h"
#include "DbQuery.h"
#include "DetailGrid.h"
#include "ModalScript.h"
#include "ScreenSupport.h"
#include "ScriptedNotices.h"
#include "SpeedButton.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A settings screen for one company row, bound to the caller's data source.
class CompanyDetail : public TCF_DetailGridXE
{
public:
    // Adds the controls to the layout the base class has already created. With bindHandlers false
    // the form, menu and title handlers stay unbound, which lets a test see what the screen does
    // without them. formCreated() comes last, when the controls and the chosen handlers are in
    // place.
    CompanyDetail(DataSource *company, DataSource *children, bool bindHandlers)
    {
        auto *body = new QVBoxLayout;
        folder = new DbEdit(this);
        folder->setObjectName(QStringLiteral("folder"));
        folder->bind(company, QStringLiteral("integracao_neogrid_caminho"));
        supplier = new DbEdit(this);
        supplier->bind(company, QStringLiteral("integracao_neogrid_fornec"));
        memo = new QPlainTextEdit(this);
        grid = new DbGrid(this);
        grid->bind(children);
        for (QWidget *w : {static_cast<QWidget *>(folder), static_cast<QWidget *>(supplier), static_cast<QWidget *>(memo),
                           static_cast<QWidget *>(grid)})
            body->addWidget(w);
        // The cast is unchecked: the base class must have installed a QVBoxLayout by the time this
        // body runs.
        static_cast<QVBoxLayout *>(layout())->addLayout(body);
        if (bindHandlers) {
            bindFormCreate();
            bindFormShow();
            bindFormActivate();
            bindFormClose();
            bindMenuItems();
            bindCliqueTitulo(grid);
            // Counts the show and then passes it on to FormShow, so the normal show handling still
            // takes place.
            OnShow = [this](QObject *s) {
                ++shows;
                FormShow(s);
            };
        }
        formCreated();
    }

    // What the user does while the screen is shown; the screen closes when it is done.
    std::function<void(CompanyDetail &)> script;
    // Grows only on a screen built with bindHandlers true, because the counting handler is
    // installed in that case alone.
    int shows = 0;
    DbEdit *folder;
    DbEdit *supplier;
    QPlainTextEdit *memo;
    DbGrid *grid;

protected:
    // Hands the modal run to ModalScript so that no user is needed. The script is looked up when
    // the screen is shown, not when it is built, so a test can give the same screen another script
    // before showing it again. An empty script does nothing.
    int showModal() override
    {
        return ModalScript::exec(*this, [this] {
            if (script)
                script(*this);
        });
    }
};

} // namespace

// Drives the detail screen against a real database. A typical test sets a script, calls an entry
// method such as AlteraRegistro(), which shows the screen and runs the script, and then compares
// the dataset, the table and the recorded notices. State that exists only while the screen is open
// has to be copied out inside the script, because leaving the screen cancels an unsaved edit.
// init() rebuilds the company rows and both queries before each test; product rows and schema
// changes are not reset there, so a test that alters them cleans up itself.
class DetailGridTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    DetailGridTest()
        : DatabaseTestCase(QStringLiteral("tst_detailgrid"))
    {
    }

private:
    std::unique_ptr<DbQuery> m_companies;
    std::unique_ptr<DbQuery> m_products;
    DataSource m_companySource;
    DataSource m_productSource;
    ScriptedNotices m_notices;

    // Reads the stored value through m_db, not the cached dataset. A null comes back as the text
    // <null>, so it cannot be confused with an empty string; company 2 starts that way.
    QString folderInDatabase(int company) const
    {
        return m_db->adminValue(QStringLiteral("select coalesce(integracao_neogrid_caminho, '<null>') from telka_fis.empresa where codigo_empresa = %1")
                                    .arg(company))
            .toString();
    }

    // A 1 forbids the operation and a 0 allows it: (0, 1, 0) blocks changes to existing rows but
    // not inserts or deletes.
    void setPermissions(int noInsert, int noUpdate, int noDelete) { m_db->setUserPermissions(noInsert, noUpdate, noDelete); }

    // Typing adds to what the widget holds unless its text is selected, so callers that want to
    // replace the value call selectAll() first.
    static void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }

private slots:
    void initTestCase()
    {
        ScreenSupport::setNotices(&m_notices);
        // The trigger refuses a delete only for company 3 and only when telka_user asks, so the
        // delete that init() runs through adminExec() still clears the table. Product B is
        // inserted before A, so sorting by code or by description has to turn the order round.
        m_db->adminExec(QStringLiteral("create function telka.recusa_exclusao() returns trigger language plpgsql as $$"
                                       " begin if old.codigo_empresa = 3 and current_user = 'telka_user' then raise exception 'empresa 3 protegida'; end if; return old; end $$;"
                                       "create trigger recusa before delete on telka_fis.empresa for each row execute function telka.recusa_exclusao();"
                                       "grant delete on telka_fis.empresa to telka_user;"
                                       "insert into telka_ven.produto values (1, 'B', 'Bravo', null, null), (2, 'A', 'Alfa', null, null);"));
    }

    // Runs before each test. Emptying the permission table lifts the bans an earlier test has set.
    // Company 1 starts with the folder /antes, the value later tests expect to find when nothing
    // was saved.
    void init()
    {
        m_db->adminExec(QStringLiteral("delete from telka_fis.empresa; delete from telka.usuario_permissao;"
                                       "insert into telka_fis.empresa (codigo_empresa, razao_social, integracao_neogrid_caminho) values"
                                       " (1, 'Um', '/antes'), (2, 'Dois', null), (3, 'Tres', null)"));
        m_companies = std::make_unique<DbQuery>(m_connection.get());
        // The order by puts company 1 first, where a newly opened query stands, and company 3
        // last, which the failed delete test reaches with last().
        m_companies->setSql({QStringLiteral("select codigo_empresa, razao_social, integracao_neogrid_caminho, integracao_neogrid_fornec"),
                             QStringLiteral("  from telka_fis.empresa order by codigo_empresa")});
        m_companies->setCachedUpdates(true);
        m_companies->setCheckRequired(false);
        m_companies->setUpdateTable(QStringLiteral("telka_fis.empresa"));
        m_companies->setKeyFields({QStringLiteral("codigo_empresa")});
        m_companies->open();
        m_companySource.setDataSet(m_companies.get());
        m_products = std::make_unique<DbQuery>(m_connection.get());
        // No order by here, so the row order is undefined until the sorting test adds a clause of
        // its own.
        m_products->setSql({QStringLiteral("select codigo_produto, descricao from telka_ven.produto")});
        m_products->open();
        m_productSource.setDataSet(m_products.get());
        // Forgets the notices of the previous test, because several tests count them or expect
        // none.
        m_notices.clear();
    }

    // The sources let go of the queries before these are destroyed, so neither is left pointing at
    // a freed dataset.
    void cleanupTestCase()
    {
        ScreenSupport::setNotices(nullptr);
        m_productSource.setDataSet(nullptr);
        m_companySource.setDataSet(nullptr);
        m_products.reset();
        m_companies.reset();
    }

    // A click on the save button must take the edit all the way: row posted, change log emptied,
    // transaction closed and value in the table, without any notice. The handlers are unbound, so
    // none of this depends on them.
    void saveWritesTheRowInATransaction()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        screen.script = [](CompanyDetail &s) {
            s.folder->selectAll();
            type(s.folder, QStringLiteral("/srv/neogrid"));
            s.B_Grava->click();
        };
        screen.AlteraRegistro(*m_companies);
        QCOMPARE(folderInDatabase(1), QStringLiteral("/srv/neogrid"));
        QCOMPARE(m_companies->state(), DbQuery::State::Browse);
        QVERIFY(!m_companies->updatesPending());
        QVERIFY(!m_connection->inTransaction());
        QVERIFY(m_notices.shown().isEmpty());
    }

    // Makes the database refuse the update through a temporary check constraint. The typed path
    // has 20 characters and the limit is below 10, while the existing /antes has 6 and the nulls
    // pass, so the constraint can be added to the filled table.
    void failedSaveKeepsTheRowAndTheScreen()
    {
        m_db->adminExec(QStringLiteral("alter table telka_fis.empresa add constraint caminho_curto check (length(integracao_neogrid_caminho) < 10)"));
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        // These are filled inside the script, while the screen is still open. Once
        // AlteraRegistro() returns, the edit has been cancelled and the state is Browse again.
        bool stayedOpen = false;
        DbQuery::State stateAfter = DbQuery::State::Browse;
        int pending = 0;
        screen.script = [&](CompanyDetail &s) {
            s.folder->selectAll();
            type(s.folder, QStringLiteral("/um/caminho/comprido"));
            s.B_Grava->click();
            stayedOpen = s.isVisible();
            stateAfter = m_companies->state();
            pending = m_companies->changeCount();
        };
        screen.AlteraRegistro(*m_companies);
        // The constraint goes before the checks: a failed QCOMPARE leaves the function at once and
        // would otherwise keep it in place for the following tests.
        m_db->adminExec(QStringLiteral("alter table telka_fis.empresa drop constraint caminho_curto"));
        QVERIFY(stayedOpen);
        QCOMPARE(stateAfter, DbQuery::State::Edit);
        QCOMPARE(pending, 1); // the posted values stay in the change log
        QCOMPARE(m_notices.shown().size(), 1);
        QVERIFY(m_notices.shown().first().text.contains(QLatin1String("caminho_curto")));
        QCOMPARE(folderInDatabase(1), QStringLiteral("/antes"));
        QVERIFY(!m_connection->inTransaction());
        QCOMPARE(m_companies->state(), DbQuery::State::Browse); // the edit left open was cancelled
    }

    // The transaction is already open when the save starts, and it holds an uncommitted insert
    // made on the same connection. Grava() has to commit both together, so row 77 and the new
    // folder must both be found afterwards.
    void saveCommitsAnOpenTransaction()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        m_connection->startTransaction();
        DbQuery other(m_connection.get());
        other.setSql({QStringLiteral("insert into telka_ven.produto_neogrid values (77, 1, 1, 1)")});
        other.execSql();
        m_companies->edit();
        m_companies->fieldByName(QStringLiteral("integracao_neogrid_caminho")).setValue(QStringLiteral("/x"));
        // Grava() is called directly, without showing the screen, so the table to save is handed
        // over here.
        screen.MainTable = m_companies.get();
        screen.Grava();
        QVERIFY(!m_connection->inTransaction());
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_ven.produto_neogrid where id_produto_neogrid = 77")).toInt(), 1);
        QCOMPARE(folderInDatabase(1), QStringLiteral("/x"));
        // init() does not clear this table, so row 77 has to be removed here.
        m_db->adminExec(QStringLiteral("delete from telka_ven.produto_neogrid"));
    }

    // With the question switched off, the last argument decides: 7 leaves the three rows alone and
    // 6 deletes. With the question on, the user's answer wins: No keeps the row despite the 6, and
    // Yes deletes despite the 7.
    void deleteWithAndWithoutTheQuestion()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        screen.ExcluiRegistro(*m_companies, false, 7);
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_fis.empresa")).toInt(), 3);
        m_notices.answer(Notices::Answer::No);
        screen.ExcluiRegistro(*m_companies, true, 6);
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_fis.empresa")).toInt(), 3);
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Deseja excluir registro?"));
        QCOMPARE(m_notices.shown().last().buttons, Notices::Buttons::YesNo);
        screen.ExcluiRegistro(*m_companies, false, 6);
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_fis.empresa where codigo_empresa = 1")).toInt(), 0);
        QVERIFY(!m_companies->updatesPending());
        m_notices.answer(Notices::Answer::Yes);
        // Company 1 is gone by now, so the current row is company 2 and this call removes that
        // one.
        screen.ExcluiRegistro(*m_companies, true, 7);
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_fis.empresa where codigo_empresa = 2")).toInt(), 0);
    }

    // A refused delete reaches the caller as a DbError, not as a notice. By then the row must be
    // back in the dataset, with nothing pending and the transaction closed; otherwise the next
    // save would try the same delete again.
    void failedDeleteBringsTheRowBack()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        m_companies->last(); // company 3 is protected by a trigger
        QVERIFY_THROWS_EXCEPTION(DbError, screen.ExcluiRegistro(*m_companies, false, 6));
        QCOMPARE(m_companies->recordCount(), 3);
        QVERIFY(!m_companies->updatesPending());
        QVERIFY(!m_connection->inTransaction());
    }

    // One row for each answer to the close question: whether the screen stays visible, and the
    // folder the table holds at the end.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("saved");
        QTest::newRow("cancel keeps the screen") << int(Notices::Answer::Cancel) << true << "/antes";
        QTest::newRow("no discards") << int(Notices::Answer::No) << false << "/antes";
        QTest::newRow("yes saves") << int(Notices::Answer::Yes) << false << "/novo";
    }

    // Closing with an unsaved edit must ask before anything is lost. After Cancel the screen is
    // still visible, but the script then ends and the screen is left without saving, so the table
    // keeps /antes in that case too.
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QFETCH(QString, saved);
        CompanyDetail screen(&m_companySource, &m_productSource, true);
        bool visibleAfterClose = false;
        screen.script = [&](CompanyDetail &s) {
            s.folder->selectAll();
            type(s.folder, QStringLiteral("/novo"));
            // The answer is set before close() because the question is asked during that call. It
            // travels through the test table as an int and is cast back here.
            m_notices.answer(Notices::Answer(answer));
            s.close();
            visibleAfterClose = s.isVisible();
        };
        screen.AlteraRegistro(*m_companies);
        QCOMPARE(visibleAfterClose, stays);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        QCOMPARE(m_notices.shown().first().buttons, Notices::Buttons::YesNoCancel);
        QCOMPARE(folderInDatabase(1), saved);
        QVERIFY(!m_companies->updatesPending());
    }

    // The question needs both a change and the bound handlers. The first screen has handlers but
    // no change; the second has a change but no handlers, so its edit is dropped without asking.
    void noQuestionWithoutChangesOrBinding()
    {
        CompanyDetail bound(&m_companySource, &m_productSource, true);
        bound.script = [](CompanyDetail &s) { s.B_Sair->click(); };
        bound.AlteraRegistro(*m_companies);
        QVERIFY(m_notices.shown().isEmpty());

        CompanyDetail unbound(&m_companySource, &m_productSource, false);
        unbound.script = [](CompanyDetail &s) {
            s.folder->selectAll();
            type(s.folder, QStringLiteral("/perdido"));
            s.B_Sair->click();
        };
        unbound.AlteraRegistro(*m_companies);
        QVERIFY(m_notices.shown().isEmpty());
        QCOMPARE(m_companies->state(), DbQuery::State::Browse); // the unsaved edit was cancelled
        QCOMPARE(folderInDatabase(1), QStringLiteral("/antes"));
    }

    // Shows the same screen twice, first with updates forbidden and then with everything allowed.
    // The lock must remember each control's earlier state and put that back, instead of simply
    // enabling everything.
    void readOnlyLockAndItsRestoration()
    {
        setPermissions(0, 1, 0);
        CompanyDetail screen(&m_companySource, &m_productSource, true);
        screen.B_Novo->setEnabled(false); // recorded as it was before the lock
        QList<bool> locked;
        bool gridLocked = false;
        screen.script = [&](CompanyDetail &s) {
            locked = {s.B_Novo->isEnabled(), s.B_Grava->isEnabled(), s.B_Sair->isEnabled(), s.Novo1->isEnabled(),
                      s.Grava1->isEnabled(), s.Sair1->isEnabled(), s.Adiciona1->isEnabled()};
            gridLocked = s.grid->isReadOnly();
        };
        screen.AlteraRegistro(*m_companies);
        // Third and sixth in the list are B_Sair and Sair1: the two ways out stay usable while the
        // rest is locked.
        QCOMPARE(locked, (QList<bool>{false, false, true, false, false, true, false}));
        QVERIFY(gridLocked);
        QVERIFY(!screen.OnShow); // taken away while locked
        // The show handler did run once before it was taken away.
        QCOMPARE(screen.shows, 1);

        // Lifting the ban does not unlock anything by itself; the controls are read again during
        // the next show.
        setPermissions(0, 0, 0);
        QList<bool> restored;
        screen.script = [&](CompanyDetail &s) {
            restored = {s.B_Novo->isEnabled(), s.B_Grava->isEnabled(), s.Novo1->isEnabled(), s.Grava1->isEnabled(), s.Adiciona1->isEnabled()};
            gridLocked = s.grid->isReadOnly();
        };
        screen.NovoRegistro(*m_companies);
        // B_Novo comes back disabled because a test line turned it off before the lock; the others
        // return to enabled.
        QCOMPARE(restored, (QList<bool>{false, true, true, true, true}));
        QVERIFY(!gridLocked);
        QVERIFY(screen.OnShow);
        // Nothing may remain recorded after the restoration, or old states could be applied a
        // second time.
        QCOMPARE(screen.savedObjectsCount(), 0);
        QCOMPARE(m_companies->state(), DbQuery::State::Browse); // the new row left open was cancelled
    }

    // A forbidden insert or delete throws a ModuleError to the caller, while a forbidden update is
    // reported as a notice, since it comes up during the click on the save button inside the open
    // screen.
    void permissionsAreChecked()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        setPermissions(1, 0, 0);
        bool shown = false;
        // Stays false only if the refusal comes before the screen is shown.
        screen.script = [&](CompanyDetail &) { shown = true; };
        try {
            screen.NovoRegistro(*m_companies);
            QFAIL("a new row without the insert permission");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), QStringLiteral("Você não tem permissão para incluir registros."));
        }
        QVERIFY(!shown);
        QCOMPARE(m_companies->state(), DbQuery::State::Browse);

        setPermissions(0, 0, 1);
        try {
            // With the question off and 6 as the last argument this call would delete the row, so
            // the count of three shows that the permission stopped it.
            screen.ExcluiRegistro(*m_companies, false, 6);
            QFAIL("a delete without the delete permission");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), QStringLiteral("Você não tem permissão para excluir registros."));
        }
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_fis.empresa")).toInt(), 3);

        // A screen without the lock still refuses to save an altered row.
        setPermissions(0, 1, 0);
        screen.script = [](CompanyDetail &s) {
            s.folder->selectAll();
            type(s.folder, QStringLiteral("/proibido"));
            s.B_Grava->click();
        };
        screen.AlteraRegistro(*m_companies);
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Você não tem permissão para alterar registros."));
        QCOMPARE(folderInDatabase(1), QStringLiteral("/antes"));
    }

    // Viewing a record turns off the save and new controls only for as long as the screen is
    // shown; all four must be enabled again afterwards.
    void consultaDisablesSaving()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        QList<bool> during;
        screen.script = [&](CompanyDetail &s) {
            during = {s.B_Grava->isEnabled(), s.B_Novo->isEnabled(), s.Grava1->isEnabled(), s.Novo1->isEnabled()};
        };
        screen.ConsultaRegistro(*m_companies);
        QCOMPARE(during, (QList<bool>{false, false, false, false}));
        QVERIFY(screen.B_Grava->isEnabled() && screen.B_Novo->isEnabled() && screen.Grava1->isEnabled() && screen.Novo1->isEnabled());
    }

    // Saving from the button must run the exit check of the field being edited exactly once, and
    // an abort thrown there must stop the save, keep quiet and leave the focus in that field.
    void exitCheckRunsOnceAndCanStopTheSave()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        int checks = 0;
        screen.supplier->setExitHandler([&checks](QObject *) {
            ++checks;
            throw SilentAbort();
        });
        bool focusBack = false;
        int checksOfTheSave = 0;
        screen.script = [&](CompanyDetail &s) {
            type(s.supplier, QStringLiteral("99"));
            // Reset after typing, so that calls made before the click are not counted.
            checks = 0;
            s.B_Grava->click();
            // Copied at once, because closing the screen may move the focus and run the handler
            // again.
            checksOfTheSave = checks;
            focusBack = QApplication::focusWidget() == s.supplier;
        };
        screen.AlteraRegistro(*m_companies);
        QCOMPARE(checksOfTheSave, 1);
        QVERIFY(focusBack);
        QVERIFY(screen.supplier->exitHandler()); // given back
        QVERIFY(m_notices.shown().isEmpty());    // a silent abort
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_fis.empresa where integracao_neogrid_fornec = 99")).toInt(), 0);
    }

    // Return acts according to the focused control: a line break in the memo, a move from folder
    // to supplier in the edit, and a step from index 1 to 0 in the grid. The comparisons sit
    // inside the script, so a failing one leaves the script and not the whole test function.
    void enterVariant()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, false);
        screen.script = [](CompanyDetail &s) {
            type(s.memo, QStringLiteral("a"));
            QTest::keyClick(s.memo, Qt::Key_Return);
            QTest::keyClicks(s.memo, QStringLiteral("b"));
            QCOMPARE(s.memo->toPlainText(), QStringLiteral("a\nb")); // a memo keeps its Enter
            s.folder->setFocus();
            QTest::keyClick(s.folder, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), s.supplier);
            s.grid->setFocus();
            s.grid->setSelectedIndex(1);
            QTest::keyClick(s.grid, Qt::Key_Return);
            QCOMPARE(s.grid->selectedIndex(), 0);
        };
        screen.AlteraRegistro(*m_companies);
    }

    // A title click writes its sort into the query text and reopens it. The first click adds two
    // marker lines and an ORDER BY, which takes the SQL from one line to four; later clicks
    // replace the last line, so clauses do not pile up.
    void sortByColumnTitle()
    {
        CompanyDetail screen(&m_companySource, &m_productSource, true);
        const QStringList original = m_products->sql();
        screen.CliqueTitulo(screen.grid, QStringLiteral("descricao"));
        QCOMPARE(m_products->sql(), (original + QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"descricao\""}));
        QVERIFY(m_products->isActive());
        QCOMPARE(m_products->field(1).asString(), QStringLiteral("Alfa"));
        // The quote inside the name is doubled, which keeps the whole text one quoted identifier.
        // No such column exists, so reopening throws, and the query stays closed with the new
        // clause already in its SQL.
        QVERIFY_THROWS_EXCEPTION(DbError, screen.CliqueTitulo(screen.grid, QStringLiteral("codigo\"produto")));
        QCOMPARE(m_products->sql(), (original + QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"codigo\"\"produto\""}));
        QVERIFY(!m_products->isActive()); // the database refused the unknown column
        // Sorting must also work from the closed query the failure left behind: the bad clause is
        // replaced and product A comes first.
        screen.CliqueTitulo(screen.grid, QStringLiteral("codigo_produto"));
        QCOMPARE(m_products->sql().last(), QStringLiteral("ORDER BY \"codigo_produto\""));
        QCOMPARE(m_products->field(0).asString(), QStringLiteral("A"));
    }
};

QTEST_MAIN(DetailGridTest)
#include "tst_detailgrid.moc"
