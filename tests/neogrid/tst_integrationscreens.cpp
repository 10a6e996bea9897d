// The integration screens on the demo data: the console and its clock check,
// the settings screen (company row, supplier check, products, history, folder
// picker) and the period dialog, driven as a user would.

#include "ConsoleLauncher.h"
#include "DataTableView.h"
#include "DatabaseTestCase.h"
#include "DateEditor.h"
#include "DbCheckBox.h"
#include "DbEdit.h"
#include "DbQuery.h"
#include "DbTableView.h"
#include "DbText.h"
#include "DemoData.h"
#include "FolderDialog.h"
#include "FolderPicker.h"
#include "IntegracaoNeoGridReridedi.h"
#include "IntegracaoNeoGridReridediDetalhe.h"
#include "IntegracaoNeoGridReridediPeriodoSelecionado.h"
#include "ModalScript.h"
#include "PesquisaGlobal.h"
#include "QtTexts.h"
#include "ScreenSupport.h"
#include "ScriptedDisplay.h"
#include "ScriptedNotices.h"
#include "SpeedButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFileIconProvider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QAbstractSpinBox>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QTimer>

namespace {

// Compared as a whole by supplierCheck(), both on leaving the field and on saving, so the blank at
// the end is part of the expected text.
const QString kInactive =
    QStringLiteral("Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ");

// The search dialog with a script in place of the user; records what it offered.
class ScriptedSearch : public TF_PesquisaGlobalXE
{
public:
    using TF_PesquisaGlobalXE::TF_PesquisaGlobalXE;
    // Runs inside showModal(), after the rows have been recorded. It stays set for later openings
    // until a test replaces it or init() empties it.
    std::function<void(ScriptedSearch &)> script;
    QStringList offered; // the first column of every row shown

    // Chooses the row whose first column reads `value`.
    void choose(const QString &value)
    {
        // Moving the dataset is what selects: the matching row has to be the current one when B_OK
        // is clicked. The first match wins, and a value that is not listed fails the test without
        // clicking anything.
        for (int row = 0; row < cdsMain->recordCount(); ++row) {
            cdsMain->moveTo(row);
            if (cdsMain->field(0).asString() == value) {
                B_OK->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row %1 on offer").arg(value)));
    }

protected:
    int showModal() override
    {
        // The order matters. The old record is dropped, so `offered` describes the latest opening
        // only; reading the rows moves the cursor to the last one, so it is put back on the first
        // before the script takes over.
        return showScripted(*this, [this] {
            offered.clear();
            for (int row = 0; row < cdsMain->recordCount(); ++row) {
                cdsMain->moveTo(row);
                offered << cdsMain->field(0).asString();
            }
            cdsMain->first();
            if (script)
                script(*this);
        });
    }
};

// Stands in for the folder dialog: notes the folder each request would start in and returns the
// prepared answer at once. An empty optional plays the user who cancels. The answer is kept, so a
// test sets it again before a click that needs another one.
class ScriptedFolders : public FolderPicker
{
public:
    QStringList startFolders;
    std::optional<QString> answer;
    std::optional<QString> choose(QWidget *, const QString &startFolder) override
    {
        startFolders << startFolder;
        return answer;
    }
};

// Replaces the content the way a user does, with key events, so a read-only field refuses them.
// The focus stays in the field afterwards: whatever happens on leaving it waits until another
// widget takes the focus or a save asks for it.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// What is wrong with the finish of a window as laid out: a caption wider
// than its control, two controls on top of each other, a grid whose columns
// do not fit it or cut a title or a value.
QStringList layoutFaults(QWidget *window)
{
    // Works in two passes: first the outermost visible controls are collected, then each one is
    // measured and compared with those after it. An empty list means that nothing was found.
    QStringList faults;
    // A label without text has nothing to cut and may lie over other controls, as a name that is
    // not filled in yet does, so it does not count.
    auto isControl = [](QWidget *w) {
        if (auto *label = qobject_cast<QLabel *>(w))
            return !label->text().isEmpty();
        return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w)
            || qobject_cast<QAbstractSpinBox *>(w);
    };
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the widget would show along with the window, which leaves out
        // the pages of tabs that are not selected. A caller has to select a page to have it
        // measured.
        if (!w->isVisibleTo(window) || !isControl(w))
            continue;
        bool inner = false; // a part of another control (a grid's corner button, a date box's line edit)
        // Climbs to the window and looks for any enclosing control, tab bar or header. Without
        // this a date box and its own line edit would be reported as overlapping.
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inner = inner || isControl(p) || qobject_cast<QTabBar *>(p) || qobject_cast<QHeaderView *>(p);
        if (!inner)
            controls << w;
    }
    auto name = [](QWidget *w) {
        const auto *label = qobject_cast<QLabel *>(w);
        return w->objectName().isEmpty() ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), label ? label->text() : QString())
                                         : w->objectName();
    };
    // Positions are relative to the parent widget, so controls in different panels can only be
    // compared after mapping both to the window.
    auto rectOf = [window](QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *w = controls.at(i);
        // A label is measured by its text against the room inside its margins. A check box goes by
        // its size hint, because the box and the gap beside the text need room too.
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                faults << QStringLiteral("%1 is cut").arg(name(w));
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            if (box->sizeHint().width() > box->width())
                faults << QStringLiteral("%1 is cut").arg(name(w));
        }
        // Starting at i + 1 reports each pair once and never compares a control with itself.
        // Controls that merely touch do not intersect: one covering x 0 to 9 and one starting at x
        // 10 are fine.
        for (int j = i + 1; j < controls.size(); ++j) {
            if (rectOf(w).intersects(rectOf(controls.at(j))))
                faults << QStringLiteral("%1 overlaps %2").arg(name(w), name(controls.at(j)));
        }
        if (auto *grid = qobject_cast<QTableView *>(w)) {
            QHeaderView *header = grid->horizontalHeader();
            // What the columns need at least (titles, and whole values where they are
            // kept whole): a font too large for the window may leave no room.
            auto *fitted = qobject_cast<DataTableView *>(grid);
            int least = 0;
            for (int c = 0; c < header->count(); ++c) {
                // The cast is needed because QTableView makes sizeHintForColumn() protected while
                // the base class has it public; the call is virtual and still reaches the grid's
                // own version. A plain table counts with its titles only here.
                const int values = fitted && fitted->showsWholeValues(c) ? static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c) : 0;
                least += std::max(header->sectionSizeHint(c), values);
            }
            // Too wide is a fault only if a narrower layout was possible. With a viewport of 400,
            // columns adding up to 450 and a least width of 380 are reported; with a least width
            // of 420 nothing could have made them fit, and this check stays quiet.
            if (header->length() > grid->viewport()->width() && least <= grid->viewport()->width())
                faults << QStringLiteral("%1: the columns do not fit (%2 > %3)").arg(name(w)).arg(header->length()).arg(grid->viewport()->width());
            auto *dataGrid = qobject_cast<DataTableView *>(grid);
            for (int c = 0; c < header->count(); ++c) {
                // A title has to fit in every column, a value only where it is meant to be whole.
                // A DataTableView says so per column; in any other table a stretched column may
                // shorten its values.
                const bool wholeValues = dataGrid ? dataGrid->showsWholeValues(c) : header->sectionResizeMode(c) != QHeaderView::Stretch;
                // The message ends with the widths of all columns, such as 120,80,200, so a
                // failure shows which column holds the room that this one lacks.
                if (header->sectionSizeHint(c) > header->sectionSize(c)
                    || (wholeValues && static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c) > header->sectionSize(c)))
                    faults << QStringLiteral("%1: column %2 is cut (width %3; title %4, values %5; widths %6)")
                                  .arg(name(w)).arg(c).arg(header->sectionSize(c)).arg(header->sectionSizeHint(c))
                                  .arg(static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c))
                                  .arg([header] { QStringList all; for (int i = 0; i < header->count(); ++i) all << QString::number(header->sectionSize(i)); return all.join(QLatin1Char(',')); }());
            }
        }
    }
    return faults;
}

} // namespace

// One database load and one console serve the whole run. Qt Test calls the slots in the order they
// are declared, so what a test writes and does not undo is there for the next ones:
// savingTheCompanyRow() gives company 3 its supplier, and later tests find it changed. A test that
// alters permissions or privileges puts them back with a scope guard.
class IntegrationScreensTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    IntegrationScreensTest()
        : DatabaseTestCase(QStringLiteral("tst_integrationscreens"))
    {
    }

private:
    // Created by the first consoleOn() and kept until cleanupTestCase(). It is separate from the
    // console F_IntegracaoNeoGridReridedi points to: clockCheck() expects that pointer to be null
    // while this one is alive.
    std::unique_ptr<TF_IntegracaoNeoGridReridedi> m_console;
    // Created in initTestCase() and deleted in cleanupTestCase(). F_PesquisaGlobalXE holds the
    // same pointer in between and has to be emptied before the deletion.
    ScriptedSearch *m_search = nullptr;
    ScriptedNotices m_notices;
    ScriptedFolders m_folders;
    // Removed with its content when the test object goes. filePath() only builds a path, so a test
    // that needs the folder to exist creates it itself.
    QTemporaryDir m_dir;

    // Reads through the database helper and not through a screen's dataset, so a comparison shows
    // what was stored and not what a row still holds in memory.
    QVariant value(const QString &sql) const { return m_db->adminValue(sql); }

    // The console on screen, its current row on `company`.
    void consoleOn(int company)
    {
        // The console is built on first use and reused later. Waiting for it to become active
        // matters to the tests that send keys or depend on focus.
        if (!m_console) {
            m_console = std::make_unique<TF_IntegracaoNeoGridReridedi>(*m_connection);
            m_console->show();
            QVERIFY(QTest::qWaitForWindowActive(m_console.get()));
        }
        DbQuery &list = *m_console->MainTable;
        // Returning from inside the loop is what leaves the cursor on the wanted company;
        // btnAltera then opens the settings for that row.
        for (list.first(); !list.eof(); list.next()) {
            if (list.fieldByName("CODIGO_EMPRESA").asInteger() == company)
                return;
        }
        QFAIL("the company is not listed");
    }

    // Opens the settings screen of the current company; `script` runs on it while it is open.
    void withSettings(const std::function<void(TF_IntegracaoNeoGridReridediDetalhe &)> &script)
    {
        // Tells a script that ran from a screen that never appeared. In the second case the
        // failure text is the last notice shown, which is where the reason for a refused opening
        // would be.
        bool ran = false;
        ModalScript::whenShownAs<TF_IntegracaoNeoGridReridediDetalhe>([&](TF_IntegracaoNeoGridReridediDetalhe *screen) {
            script(*screen);
            ran = true;
            // The click on btnAltera below returns only when the screen closes, so one the script
            // left open is closed here. That also covers a script whose check failed, since the
            // check returns from the script alone. A script that saved has closed the screen
            // already.
            if (screen->isVisible())
                screen->B_Sair->click();
        });
        m_console->btnAltera->click();
        QVERIFY2(ran, qPrintable(m_notices.shown().isEmpty() ? QString() : m_notices.shown().last().text));
    }

private slots:
    void initTestCase()
    {
        // The demo data goes in before the connection opens and before any screen reads it. The
        // search dialog needs the connection, so it follows.
        DemoData::load(*m_db);
        m_connection->open();
        // Put in the global pointer the screens use for searching, so their search buttons end up
        // in the script of the current test.
        m_search = new ScriptedSearch(*m_connection);
        F_PesquisaGlobalXE = m_search;
        ScreenSupport::setNotices(&m_notices);
        ScreenSupport::setFolderPicker(&m_folders);
    }

    void cleanupTestCase()
    {
        // The console goes first, while the search dialog, the notices and the folder picker it
        // may use are still in place. The null pointers then keep ScreenSupport from holding on to
        // members of this object.
        m_console.reset();
        F_PesquisaGlobalXE = nullptr;
        delete m_search;
        ScreenSupport::setNotices(nullptr);
        ScreenSupport::setFolderPicker(nullptr);
    }

    void init()
    {
        // Runs before each test and each data row. Without it a notice, a search script or a
        // shifted clock from one clockCheck row would reach the next.
        m_notices.clear();
        m_search->script = nullptr;
        ConsoleLauncher::setLocalClock(nullptr);
    }

    void consoleListsEveryCompany()
    {
        consoleOn(1);
        TF_IntegracaoNeoGridReridedi &console = *m_console;
        QCOMPARE(console.windowTitle(), QStringLiteral("Console Integração NeoGrid - Reridedi"));
        QCOMPARE(console.btnAltera->text(), QStringLiteral("&Detalhes"));
        for (SpeedButton *hidden : {console.btnNovo, console.btnExclui, console.btnFiltro, console.btnImprime, console.btnPesquisa})
            QVERIFY(hidden->isHidden());
        QVERIFY(console.btnAltera->isEnabled());

        DbQuery &list = *console.MainTable;
        QCOMPARE(list.recordCount(), 5);
        // Three roles are told apart: the code finds the row to update, the company name is
        // written, and the supplier's name and the composed description, with an empty set, are
        // for display and stay out of an update.
        QCOMPARE(list.fieldByName("CODIGO_EMPRESA").providerFlags(), pfInUpdate | pfInWhere | pfInKey);
        QCOMPARE(list.fieldByName("RAZAO_SOCIAL").providerFlags(), ProviderFlags(pfInUpdate));
        QCOMPARE(list.fieldByName("RAZAO_SOCIAL_FORNECEDOR").providerFlags(), ProviderFlags());
        QCOMPARE(list.fieldByName("DESCRICAO_EMPRESA").providerFlags(), ProviderFlags());
        QStringList descriptions;
        QStringList suppliers;
        // The rows come in order of company code: 1, 2, 3, 5, 123. Index 2 is therefore company 3,
        // which has no supplier until savingTheCompanyRow() gives it one further down.
        for (list.first(); !list.eof(); list.next()) {
            descriptions << list.fieldByName("DESCRICAO_EMPRESA").asString();
            suppliers << list.fieldByName("RAZAO_SOCIAL_FORNECEDOR").asString();
        }
        QCOMPARE(descriptions.at(3), QStringLiteral("( 05) Empresa Sem Produtos Ltda"));
        // Two digits are set aside for the code. 5 is padded to " 05", and 123 has one digit too
        // many, so "###" takes its place.
        QCOMPARE(descriptions.at(4), QStringLiteral("(###) Filial Cento e Vinte e Tres Ltda"));
        QCOMPARE(suppliers.at(2), QString()); // no supplier: listed with an empty name
        QAbstractItemModel *grid = console.cxGridDBTV->model();
        QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ativo"));
        QCOMPARE(grid->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid->index(3, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)); // NULL flag

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &console, Qt::Key_Escape);
        QVERIFY(console.isVisible()); // Esc leaves the console open

        // A double-click on a company opens its settings.
        QString opened;
        // The script has to be waiting before the double click, which does not return until the
        // settings are closed again. `opened` is therefore filled when it is compared.
        ModalScript::whenShownAs<TF_IntegracaoNeoGridReridediDetalhe>([&](TF_IntegracaoNeoGridReridediDetalhe *screen) {
            opened = screen->DBText2->text();
            screen->B_Sair->click();
        });
        const QModelIndex second = grid->index(1, 1);
        const QPoint at = console.cxGridDBTV->visualRect(second).center();
        QTest::mouseClick(console.cxGridDBTV->viewport(), Qt::LeftButton, {}, at); // as a user's first click
        QTest::mouseDClick(console.cxGridDBTV->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened, QStringLiteral("( 02) Comercial Sul Distribuicao Ltda"));
    }

    void clockCheck_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<int>("localMinusServer"); // seconds
        QTest::addColumn<bool>("shown");
        // Each side of the limit is tried a minute below, exactly on it and a minute above: 10740
        // and 10800 seconds open the console, 10860 seconds do not. The sign makes no difference.
        // The modeless row shows that 18000 seconds do not stop a console opened that way.
        QTest::newRow("2:59 ahead") << true << (3 * 3600 - 60) << true;
        QTest::newRow("2:59 behind") << true << -(3 * 3600 - 60) << true;
        QTest::newRow("exactly 3 hours ahead") << true << 3 * 3600 << true;
        QTest::newRow("exactly 3 hours behind") << true << -3 * 3600 << true;
        QTest::newRow("3:01 ahead") << true << (3 * 3600 + 60) << false;
        QTest::newRow("3:01 behind") << true << -(3 * 3600 + 60) << false;
        QTest::newRow("modeless, 5 hours apart") << false << 5 * 3600 << true;
    }

    void clockCheck()
    {
        QFETCH(bool, modal);
        QFETCH(int, localMinusServer);
        QFETCH(bool, shown);
        // Computing the local time from the server's makes the difference exact to the second,
        // even if the two real clocks disagree or time passes during the call.
        ConsoleLauncher::setLocalClock([localMinusServer](const QDateTime &server) { return server.addSecs(localMinusServer); });
        int consolesShown = 0;
        // A script is registered only where a modal console is expected. A refused row opens none,
        // so its count stays at 0.
        if (modal && shown) {
            ModalScript::whenShownAs<TF_IntegracaoNeoGridReridedi>([&](TF_IntegracaoNeoGridReridedi *console) {
                ++consolesShown;
                QCOMPARE(console->MainTable->recordCount(), 5);
                console->btnSair->click();
            });
        }
        ConsoleLauncher::show(*m_connection, modal, true);
        if (!modal) {
            QVERIFY(F_IntegracaoNeoGridReridedi && F_IntegracaoNeoGridReridedi->isVisible()); // returned at once, still open
            // Becomes null by itself when the console is destroyed. The check after close() is
            // repeated with the event loop running, because a deletion may wait for the loop.
            QPointer<TF_IntegracaoNeoGridReridedi> modeless = F_IntegracaoNeoGridReridedi;
            consolesShown = 1;
            modeless->close();
            QTRY_VERIFY(!modeless); // freed when closed
        }
        QCOMPARE(consolesShown, shown ? 1 : 0);
        QCOMPARE(F_IntegracaoNeoGridReridedi, nullptr); // a modal console is freed before the call returns
        if (shown) {
            QVERIFY(m_notices.shown().isEmpty());
        } else {
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Warning);
            QCOMPARE(m_notices.shown().first().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        }
    }

    void twoModalCallsInARow()
    {
        // Kept for counting only. Each console is already gone after its call, and the second may
        // sit at the address of the first, so neither following nor comparing the pointers would
        // say anything.
        QList<TF_IntegracaoNeoGridReridedi *> consoles;
        for (int call = 0; call < 2; ++call) {
            ModalScript::whenShownAs<TF_IntegracaoNeoGridReridedi>([&](TF_IntegracaoNeoGridReridedi *console) {
                consoles << console;
                QCOMPARE(F_IntegracaoNeoGridReridedi, console);
                console->close();
            });
            ConsoleLauncher::show(*m_connection, true, true);
            QCOMPARE(F_IntegracaoNeoGridReridedi, nullptr);
        }
        QCOMPARE(consoles.size(), 2);
    }

    void savingTheCompanyRow()
    {
        consoleOn(3);
        const QString folder = m_dir.filePath("tres");
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(screen.windowTitle(), QStringLiteral("Console Integração NeoGrid - Reridedi - Detalhes"));
            QCOMPARE(screen.PageControl1->currentWidget(), screen.tbProdutos);
            QVERIFY(screen.B_Novo->isHidden());
            QVERIFY(screen.bAdicionaIntegracao->isHidden());
            // The settings work directly on the console's current row and put it into edit state
            // on opening; the fields on the screen write into that same row.
            QCOMPARE(m_console->MainTable->state(), DbQuery::State::Edit);
            typeInto(screen.DBEditCaminhoArquivo, folder);
            typeInto(screen.DBEditFornecedor, QStringLiteral("10"));
            screen.DBCheckBox1->setFocus(); // leaving the field looks the supplier up
            QCOMPARE(screen.DBText1->text(), QStringLiteral("Reridedi Industria S.A."));
            screen.DBCheckBox1->click(); // 1 -> 0
            QTest::keyClick(&screen, Qt::Key_Escape);
            QVERIFY(screen.isVisible()); // Esc throws nothing away
            screen.B_Grava->click();
            QVERIFY(!screen.isVisible());
        });
        // The three queries check the typed folder, the looked-up supplier and the cleared check
        // box against the table itself, after the screen has closed.
        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 3").toString(), folder);
        QCOMPARE(value("select integracao_neogrid_fornec from telka_fis.empresa where codigo_empresa = 3").toInt(), 10);
        QCOMPARE(value("select utiliza_integracao_neogrid from telka_fis.empresa where codigo_empresa = 3").toInt(), 0);
        DbQuery &list = *m_console->MainTable;
        // Record numbers count from 0. Company 3 stood at 2 when the settings were opened, so a 0
        // here can only come from reading the list again.
        QCOMPARE(list.recNo(), 0); // the list is read anew, the first company current
        QVERIFY(!list.updatesPending());
    }

    // "&Sair" keeps the company row as it was, but the product changes made meanwhile stay.
    void leavingWithoutSaving()
    {
        consoleOn(1);
        // Two ways of writing meet here. The folder belongs to the company row and waits for
        // B_Grava; the check box of a product is posted at once. Leaving with B_Sair therefore
        // drops the first and keeps the second.
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            typeInto(screen.DBEditCaminhoArquivo, QStringLiteral("/nao/gravar"));
            QAbstractItemModel *products = screen.cxGridDBTV->model();
            QCOMPARE(products->rowCount(), 3);
            // The product is found by its code, so the test does not depend on how the grid sorts
            // its rows.
            int row = 0;
            while (products->index(row, 0).data().toString() != QLatin1String("CA-R13"))
                ++row;
            QCOMPARE(products->index(row, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            QVERIFY(products->setData(products->index(row, 2), Qt::Checked, Qt::CheckStateRole)); // a click posts at once
            QTest::keyClick(screen.DBEditCaminhoArquivo, Qt::Key_S, Qt::ControlModifier); // Ctrl+S does nothing here
            QVERIFY(screen.isVisible());
            screen.B_Sair->click();
            QVERIFY(!screen.isVisible());
        });
        QVERIFY(m_notices.shown().isEmpty()); // no question on leaving
        QVERIFY(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1").isNull());
        QCOMPARE(value("select integracao_ativa from telka_ven.produto_neogrid where id_produto_neogrid = 3").toInt(), 1);
        // The row is shared with the console, so leaving has to end its edit state as well as
        // close the screen.
        QVERIFY(!m_console->MainTable->isEditing());
    }

    void supplierCheck()
    {
        consoleOn(2);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            DbQuery &row = *m_console->MainTable;
            // Types a code and moves the focus away, which triggers the check. The notices are
            // emptied first, so a count of 1 afterwards belongs to this code alone.
            auto leaveWith = [&](const QString &code) {
                m_notices.clear();
                typeInto(screen.DBEditFornecedor, code);
                screen.DBEditCaminhoArquivo->setFocus();
            };
            leaveWith(QStringLiteral("99")); // no such supplier: the name goes, no message
            QCOMPARE(screen.DBText1->text(), QString());
            QVERIFY(m_notices.shown().isEmpty());

            leaveWith(QStringLiteral("11")); // inactive entity
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Error);
            QCOMPARE(m_notices.shown().first().text, kInactive);
            QCOMPARE(row.fieldByName("INTEGRACAO_NEOGRID_FORNEC").asString(), QStringLiteral("11")); // the code stays

            leaveWith(QStringLiteral("12")); // no entity id: not a number
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().text,
                     QStringLiteral("O fornecedor 12 não tem entidade cadastrada: escolha outro fornecedor ou complete o cadastro dele."));

            // Chosen in the search dialog: the code and the name.
            m_notices.clear();
            // Set before the click on bFornecedor, because the dialog opens and the script answers
            // it inside that click.
            m_search->script = [](ScriptedSearch &search) {
                QCOMPARE(search.ComboBox1->currentText(), QStringLiteral("Razão Social"));
                search.choose(QStringLiteral("10"));
            };
            screen.bFornecedor->click();
            QCOMPARE(row.fieldByName("INTEGRACAO_NEOGRID_FORNEC").asString(), QStringLiteral("10"));
            QCOMPARE(screen.DBText1->text(), QStringLiteral("Reridedi Industria S.A."));
            // The dialog lists the inactive supplier 11 and supplier 12 without an entity as well;
            // it is the check on the chosen code that speaks up about them.
            QCOMPARE(m_search->offered, (QStringList{"10", "11", "12"}));

            // A save started in the field runs the check again and stops there.
            typeInto(screen.DBEditFornecedor, QStringLiteral("11"));
            // Emptied after the typing and with the focus still in the field. Calling click() from
            // code does not move the focus, so the single notice that follows comes from the save
            // running the check itself.
            m_notices.clear();
            screen.B_Grava->click();
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().text, kInactive);
            QVERIFY(screen.isVisible());
        });
        // The last code typed was 11, so the stored 10 shows that the stopped save wrote nothing
        // and that leaving dropped the edit.
        QCOMPARE(value("select integracao_neogrid_fornec from telka_fis.empresa where codigo_empresa = 2").toInt(), 10); // unsaved
    }

    void enablingAndDisablingProducts()
    {
        consoleOn(1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            m_search->script = [](ScriptedSearch &search) { search.choose(QStringLiteral("CA-R14")); };
            screen.B_Adiciona->click();
            // Neither an enabled product nor one whose material is blocked is on offer.
            QCOMPARE(m_search->offered, QStringList{"CA-R14"});
            // Company 1 starts with three products, as leavingWithoutSaving() counts them, so the
            // chosen one makes four. The query confirms that it is stored, and enabled, while the
            // screen is still open and B_Grava has not been clicked.
            QCOMPARE(screen.Q_Produtos->recordCount(), 4);
            QCOMPARE(value("select count(*) from telka_ven.produto_neogrid where codigo_empresa = 1 and sequencial_produto = 4"
                           " and integracao_ativa = 1 and id_produto_neogrid > 6").toInt(),
                     1);

            // This opening must be cancelled by the script, as there is no row to choose. The
            // record of offers is rebuilt on each opening, so the empty list below is this one's
            // and not what the first left.
            m_search->script = [](ScriptedSearch &search) { search.B_Cancela->click(); };
            screen.B_Adiciona->click();
            QCOMPARE(m_search->offered, QStringList()); // enabled now: no longer offered

            screen.Q_Produtos->first();
            // B_Exclui works on the current product, so the cursor is first moved to the one added
            // above. The demo's own three products stay as they were.
            while (screen.Q_Produtos->fieldByName("CODIGO_PRODUTO").asString() != QLatin1String("CA-R14"))
                screen.Q_Produtos->next();
            m_notices.clear();
            // The prepared No serves one question only. The second click on B_Exclui gets the
            // usual Yes, and the count falls from 4 to 3.
            m_notices.answer(Notices::Answer::No);
            screen.B_Exclui->click();
            QCOMPARE(m_notices.shown().first().text, QStringLiteral("Deseja excluir registro?"));
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Warning);
            QCOMPARE(screen.Q_Produtos->recordCount(), 4);
            screen.B_Exclui->click(); // Yes
            QCOMPARE(screen.Q_Produtos->recordCount(), 3);
            // Nothing is left waiting for B_Grava: the removal has gone to the database, which the
            // count after leaving with B_Sair confirms.
            QVERIFY(!screen.Q_Produtos->updatesPending());
        });
        QCOMPARE(value("select count(*) from telka_ven.produto_neogrid where codigo_empresa = 1 and sequencial_produto = 4").toInt(), 0);

        consoleOn(5); // no products: "Exclui o Produto" asks nothing
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            m_notices.clear();
            screen.B_Exclui->click();
            QVERIFY(m_notices.shown().isEmpty());
        });
    }

    // The settings cannot open their lists (the history's privilege revoked
    // here; a lock held elsewhere does the same): the screen does not stay
    // open without them; it is released and the console's list read again,
    // and only then is the error shown.
    void settingsThatCannotOpenTheirListsClose()
    {
        // Company 123 is the last in the list. Reading the list again puts the cursor on the
        // lowest code, so the two cannot be confused in the final comparison.
        consoleOn(123);
        m_db->adminExec("revoke select on telka_ven.historico_neogrid from telka_user");
        // Granted back by a guard because a failing check returns from the test early, and the
        // later tests need the history.
        const auto regrant = qScopeGuard([this] { m_db->adminExec("grant select on telka_ven.historico_neogrid to telka_user"); });
        // Looks at the application at the very moment the box would appear. After the click has
        // returned it would be too late to tell whether the screen closed before the error or
        // after it.
        struct WatchingNotices : ScriptedNotices
        {
            std::function<void()> onShow;
            Answer show(Kind kind, const QString &text, Buttons buttons) override
            {
                if (onShow)
                    onShow();
                return ScriptedNotices::show(kind, text, buttons);
            }
        } notices;
        bool openAtTheBox = false;
        int currentAtTheBox = -1;
        notices.onShow = [&] {
            // Any visible settings screen sets the flag, and it stays set whatever widgets follow
            // in the list.
            for (QWidget *w : QApplication::topLevelWidgets())
                openAtTheBox = openAtTheBox || (qobject_cast<TF_IntegracaoNeoGridReridediDetalhe *>(w) && w->isVisible());
            currentAtTheBox = m_console->MainTable->fieldByName("CODIGO_EMPRESA").asInteger();
        };
        ScreenSupport::setNotices(&notices);
        // The notices above are local to this test. This guard is declared after them and so runs
        // before they are destroyed, which leaves ScreenSupport with the shared ones again.
        const auto restore = qScopeGuard([this] { ScreenSupport::setNotices(&m_notices); });
        // A screen that stayed open over its error would hold the click for ever: closed after a while.
        bool stayedOpen = false;
        QTimer::singleShot(3000, this, [&stayedOpen] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *screen = qobject_cast<TF_IntegracaoNeoGridReridediDetalhe *>(w); screen && screen->isVisible()) {
                    stayedOpen = true;
                    screen->reject();
                }
            }
        });
        // Clicked directly and not through withSettings(), which treats a settings screen that
        // does not appear as a failure.
        m_console->btnAltera->click();
        QVERIFY(!stayedOpen);
        QCOMPARE(notices.shown().size(), 1);
        QCOMPARE(notices.shown().first().kind, Notices::Kind::Error);
        QVERIFY2(notices.shown().first().text.contains(QStringLiteral("historico_neogrid")), qPrintable(notices.shown().first().text));
        QVERIFY(!openAtTheBox);
        // Computed from the table and not written as a number: the lowest company code is where
        // the cursor stands after a fresh read.
        QCOMPARE(currentAtTheBox, value("select min(codigo_empresa) from telka_fis.empresa").toInt()); // the list read again
    }

    void historyNewestFirstWithLabels()
    {
        // The runs are inserted oldest first so that the expected order is the reverse. Between
        // them they cover the three values of the automatic flag, 1, 0 and null, and runs with and
        // without a message. The values follow the table's column order, as no columns are named.
        m_db->adminExec("insert into telka_ven.historico_neogrid values"
                        " (901, '2026-01-01 08:00:00', 123, '2025-12-01', '2025-12-31', 1, '/srv/a', null),"
                        " (902, '2026-01-02 08:00:00', 123, '2025-12-01', '2025-12-31', 0, '/srv/a', 'Erro: disco cheio'),"
                        " (903, '2026-01-03 08:00:00', 123, '2026-01-01', '2026-01-02', null, '/srv/a', null)");
        consoleOn(123);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QAbstractItemModel *history = screen.cxGridDBTableView1->model();
            QCOMPARE(history->rowCount(), 3);
            auto cell = [history](int row, int column) { return history->index(row, column).data().toString(); };
            // Row 0 is run 903: its null flag reads "Manual" and its missing message "Ok". Row 1
            // is run 902, with flag 0 and a message, so "Manual" and "Erro". Row 2 is run 901,
            // whose flag 1 reads "Automático".
            QCOMPARE(cell(0, 0), QStringLiteral("03/01/2026 08:00:00"));
            QCOMPARE(cell(0, 1), QStringLiteral("Manual"));
            QCOMPARE(cell(0, 2), QStringLiteral("01/01/2026"));
            QCOMPARE(cell(0, 5), QStringLiteral("Ok"));
            QCOMPARE(cell(1, 1), QStringLiteral("Manual"));
            QCOMPARE(cell(1, 5), QStringLiteral("Erro"));
            QCOMPARE(cell(1, 6), QStringLiteral("Erro: disco cheio"));
            QCOMPARE(cell(2, 1), QStringLiteral("Automático"));
            QCOMPARE(cell(2, 5), QStringLiteral("Ok"));
        });
    }

    void folderPicker()
    {
        consoleOn(5);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            DbQuery &row = *m_console->MainTable;
            // init() does not empty the folder picker's record, so it is done here; the counts
            // below rely on it.
            m_folders.startFolders.clear();
            m_folders.answer = std::nullopt;
            screen.bCaminho->click(); // empty field: the host application's folder; cancelled
            QVERIFY(row.fieldByName("INTEGRACAO_NEOGRID_CAMINHO").isNull());
            m_folders.answer = m_dir.filePath("cinco");
            // The blanks around the path are typed on purpose. The picker has to be started with
            // "/srv/neogrid", without them.
            typeInto(screen.DBEditCaminhoArquivo, QStringLiteral("  /srv/neogrid  "));
            screen.bCaminho->click();
            // One entry per click so far: the program's own folder, ending in a slash, for the
            // empty field, then the typed path. The third click below must add none.
            QCOMPARE(m_folders.startFolders,
                     (QStringList{QCoreApplication::applicationDirPath() + QLatin1Char('/'), QStringLiteral("/srv/neogrid")}));
            QCOMPARE(row.fieldByName("INTEGRACAO_NEOGRID_CAMINHO").asString(), m_dir.filePath("cinco"));
            QCOMPARE(screen.DBEditCaminhoArquivo->text(), m_dir.filePath("cinco"));
            // Takes the row out of edit state while the screen is open. A folder chosen now would
            // have no row to go into, so the picker must not even be asked.
            row.cancel();
            screen.bCaminho->click(); // not editing: nothing happens
            QCOMPARE(m_folders.startFolders.size(), 2);
        });
    }

    // The folder dialog accepts a folder that does not exist yet and creates it after asking.
    void folderDialogCreatesAMissingFolder()
    {
        // Two levels are missing, "nova" and "pasta" inside it, so the dialog has to create the
        // parent as well.
        const QString missing = m_dir.filePath("nova/pasta");
        FolderDialog dialog(nullptr, m_dir.path());
        dialog.selectFile(missing);
        // Answers the first question only; the second accept() gets the usual Yes.
        m_notices.answer(Notices::Answer::No);
        dialog.accept();
        QVERIFY(!QFileInfo::exists(missing));
        // The dialog is never run, so its result is still the 0 it started with. It changes only
        // when an accept() goes through, which makes it a fair sign of whether the dialog took the
        // folder.
        QCOMPARE(dialog.result(), 0);
        dialog.accept(); // Yes
        QVERIFY(QFileInfo(missing).isDir());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_notices.shown().size(), 2);

        FolderDialog refused(nullptr, m_dir.path());
        // The proc file system takes no new folders, not even from root, so creation fails
        // whichever user runs the test. A folder with its permissions removed would not stop root.
        refused.selectFile(QStringLiteral("/proc/neogrid"));
        m_notices.clear();
        refused.accept(); // Yes, but it cannot be created
        // The question comes first and the error second, and the dialog stays unaccepted so that
        // another folder can be chosen.
        QCOMPARE(m_notices.shown().size(), 2);
        QCOMPARE(m_notices.shown().last().kind, Notices::Kind::Error);
        QCOMPARE(refused.result(), 0);
    }

    // The folder dialog in Portuguese (Qt's catalogue and the texts it lacks),
    // its columns' titles whole.
    void folderDialogTexts()
    {
#ifdef NEOGRID_QT_TRANSLATIONS_DIR
        QVERIFY(QtTexts::install(QStringLiteral(NEOGRID_QT_TRANSLATIONS_DIR))); // the catalogue the package carries
#else
        QVERIFY(QtTexts::install(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
#endif
        // The "Tipo" of a folder, as the system's own file manager says it.
#ifdef Q_OS_WIN
        QCOMPARE(QFileIconProvider().type(QFileInfo(m_dir.path())), QStringLiteral("Pasta de arquivos"));
#else
        QCOMPARE(QFileIconProvider().type(QFileInfo(m_dir.path())), QStringLiteral("Pasta"));
#endif
        FolderDialog dialog(nullptr, m_dir.path()); // not shown: Qt's file model reads /proc/kmsg as root, and blocks
        auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(details);
        QHeaderView *header = details->header();
        // Column 3 of Qt's file model is the modification date.
        QCOMPARE(header->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Data de modificação"));
        // Begins at 1 because column 0 holds the file names and is not held to this rule. The
        // column number is the failure text, so the log tells which title was cut.
        for (int column = 1; column < header->count(); ++column)
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(QString::number(column)));
    }

    void periodDialog()
    {
        const QString folder = m_dir.filePath("periodo");
        QVERIFY(QDir().mkpath(folder));
        // Gives company 3 an existing folder directly in the table, since this dialog is opened on
        // its own and no settings screen supplies one.
        m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1' where codigo_empresa = 3").arg(folder));
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        // Names the company of the run. It is set before anything is confirmed, because the dialog
        // opened this way has no current row to take it from.
        dialog.vCodigoEmpresa = 3;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.B_Sair->text(), QStringLiteral("&Gerar"));
        QCOMPARE(dialog.cxDateEditInicial->value(), QDate::currentDate());
        QCOMPARE(dialog.cxDateEditFinal->value(), QDate::currentDate());
        QTest::keyClick(dialog.cxDateEditInicial, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());

        // The start is still today, so an end of yesterday turns the period round by the smallest
        // step.
        dialog.cxDateEditFinal->setValue(QDate::currentDate().addDays(-1));
        dialog.B_Sair->click();
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!"));
        QVERIFY(!dialog.v_confirmar);
        QVERIFY(dialog.isVisible());

        // The end is made valid again first, so the message that follows can only be about the
        // emptied start.
        dialog.cxDateEditFinal->todayButton()->click();
        dialog.cxDateEditInicial->clearButton()->click(); // an emptied field is no period
        dialog.B_Sair->click();
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Informe a Data Inicial e a Data Final."));
        QVERIFY(!dialog.v_confirmar);

        // A date typed and not yet confirmed counts; Ctrl+F4 is "&Gerar"; No keeps the dialog open.
        const QDate firstOfMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        dialog.cxDateEditInicial->setValue(QDate::currentDate());
        dialog.cxDateEditInicial->setFocus();
        // Selecting the day section makes the two keys replace the day and leave month and year
        // alone. The first of the month is never after today, so the period stays valid on
        // whatever day the test runs.
        dialog.cxDateEditInicial->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(dialog.cxDateEditInicial, QStringLiteral("01")); // the day, typed over today's
        m_notices.clear();
        m_notices.answer(Notices::Answer::No);
        QTest::keyClick(dialog.cxDateEditInicial, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Confirma a Geração dos Arquivos NeoGrid/Reridedi ?"));
        // The flag is set although the answer was No: it says that the dates were accepted, not
        // that the files were made. Whether the dialog is still open tells the two apart.
        QVERIFY(dialog.v_confirmar);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.cxDateEditInicial->value(), firstOfMonth);

        m_notices.clear();
        dialog.B_Sair->click(); // Yes: the run, its closing box, the dialog closes
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.v_confirmar);
        // The question and the closing box, in that order; nothing else may be shown by a run that
        // succeeds.
        QCOMPARE(m_notices.shown().size(), 2);
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Arquivos gerados com suceso!"));
        const QString day = QDate::currentDate().toString("yyyyMMdd");
        // The file name begins with the company code in two digits and ends with the day of the
        // run, as in 03_ACC_SELLOUT_20260103.txt.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/03_ACC_SELLOUT_%1.txt").arg(day)));
        // The run leaves one history row marked as manual, with the typed start date. A null
        // message is what the history shows as "Ok".
        QCOMPARE(value(QStringLiteral("select count(*) from telka_ven.historico_neogrid where codigo_empresa = 3 and automatico = 0"
                       " and data_inicial = '%1' and mensagem_integracao is null").arg(firstOfMonth.toString(Qt::ISODate))).toInt(),
                 1);
    }

    // "Nova Exportação" runs on what the screen shows: a folder still being
    // typed when the button is clicked is written before the run.
    void manualRunTakesTheFolderBeingTyped()
    {
        const QString folder = m_dir.filePath("digitada");
        QVERIFY(QDir().mkpath(folder));
        // With this setting the settings screen shows bAdicionaIntegracao, which
        // savingTheCompanyRow() finds hidden. The override lasts for the scope of the test.
        const EnvOverride manualRun("NEOGRID_MANUAL_RUN", "1");
        consoleOn(3);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QVERIFY(!screen.bAdicionaIntegracao->isHidden());
            typeInto(screen.DBEditCaminhoArquivo, folder);
            // A second modal window inside the first: this script is registered from within the
            // settings' script and before the click, which returns only after the period dialog
            // has closed.
            ModalScript::whenShownAs<TF_IntegracaoNeoGridReridediPeriodoSelecionado>(
                [](TF_IntegracaoNeoGridReridediPeriodoSelecionado *dialog) { dialog->B_Sair->click(); });
            screen.bAdicionaIntegracao->click(); // a tool button: the folder box keeps the focus
            QCOMPARE(m_notices.shown().last().text, QStringLiteral("Arquivos gerados com suceso!"));
        });
        const QString day = QDate::currentDate().toString("yyyyMMdd");
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/03_ACC_SELLOUT_%1.txt").arg(day)));
        // Company 3 has had a run before, in periodDialog(), with another folder. The highest id
        // picks the run made here.
        QCOMPARE(value("select caminho_arquivos from telka_ven.historico_neogrid where codigo_empresa = 3"
                       " order by id_historico_neogrid desc limit 1").toString(),
                 folder);
        // withSettings() leaves with B_Sair, which does not save, so the folder can only have been
        // stored on the way into the run.
        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 3").toString(), folder);
    }

    // The permission flags decide before the user types: a user who may not
    // update sees the settings read-only, cannot save, toggle a product or
    // run; the insert and delete flags govern adding and removing products.
    void permissionFlagsLockTheScreenBeforeEditing()
    {
        const EnvOverride manualRun("NEOGRID_MANUAL_RUN", "1");
        // Removes the permission rows even when a check fails, so the tests after this one are not
        // locked out.
        const auto restore = qScopeGuard([this] { m_db->adminExec(QStringLiteral("delete from telka.usuario_permissao")); });
        const QVariant folderBefore = value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1");
        auto stateOf = [](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            const QModelIndex active = screen.cxGridDBTV->model()->index(0, 2);
            // The order matters for the comparisons below: the first eight states follow the
            // permission to update, the last two those to add and remove products. The read-only
            // states are turned round so that true means allowed throughout.
            return QList<bool>{!screen.DBEditCaminhoArquivo->isReadOnly(), !screen.DBEditFornecedor->isReadOnly(),
                               screen.DBCheckBox1->isEnabled(), screen.bCaminho->isEnabled(), screen.bFornecedor->isEnabled(),
                               screen.B_Grava->isEnabled(), screen.bAdicionaIntegracao->isEnabled(),
                               bool(screen.cxGridDBTV->model()->flags(active) & Qt::ItemIsUserCheckable),
                               screen.B_Adiciona->isEnabled(), screen.B_Exclui->isEnabled()};
        };
        const QList<bool> everything(10, true);

        // A 1 forbids. The middle flag stands for updating, so this call locks the first eight
        // states and leaves adding and removing open; (1, 0, 1) below does the opposite, and three
        // zeros allow everything.
        m_db->setUserPermissions(0, 1, 0);
        consoleOn(1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(stateOf(screen), QList<bool>({false, false, false, false, false, false, false, false, true, true}));
            screen.DBEditCaminhoArquivo->setFocus();
            QTest::keyClicks(screen.DBEditCaminhoArquivo, QStringLiteral("/proibido"));
            QVERIFY(!screen.DBEditCaminhoArquivo->text().contains(QLatin1String("/proibido")));
            const QModelIndex active = screen.cxGridDBTV->model()->index(0, 2);
            // Calls the model directly, past the check box that a user could not click anyway. The
            // model itself has to refuse the change.
            QVERIFY(!screen.cxGridDBTV->model()->setData(active, Qt::Checked, Qt::CheckStateRole));
        });
        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1"), folderBefore);
        QVERIFY(m_notices.shown().isEmpty()); // nothing refused late

        // The console is the same one as before, so the new flags take effect when the settings
        // are next opened and need no new console.
        m_db->setUserPermissions(1, 0, 1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(stateOf(screen), QList<bool>({true, true, true, true, true, true, true, true, false, false}));
        });

        m_db->setUserPermissions(0, 0, 0);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) { QCOMPARE(stateOf(screen), everything); });
    }

    // Every screen at its size: no caption cut, no control over another, the
    // grids' columns in the window with whole titles and values.
    void screensFitTheirTexts()
    {
        // Makes the manual run's button visible, so that it too is checked against its neighbours.
        const EnvOverride manualRun("NEOGRID_MANUAL_RUN", "1");
        consoleOn(1);
        // The check returns from the lambda when it fails and the test carries on, so one run
        // reports the faults of several windows.
        auto noFaults = [](QWidget *window) {
            const QStringList faults = layoutFaults(window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        };
        noFaults(m_console.get());
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            noFaults(&screen);
            // The controls of the second page are skipped as long as it is not selected, hence the
            // second measurement.
            screen.PageControl1->setCurrentWidget(screen.TabSheet2);
            noFaults(&screen);
        });
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        noFaults(&dialog);
    }

    // A run's message is read whole: as written (a "<" is no markup), its
    // start in the column, all of it in the tool tip and, on a double click,
    // in a box.
    void historyMessagesReadWhole()
    {
        // Built to show any loss: "<nulo>" would vanish if taken for markup, 300 letters are far
        // more than a column holds, and " fim" at the end is missing from any shortened copy.
        const QString written = QStringLiteral("Erro: valor <nulo> em a<b; ") + QString(300, QLatin1Char('x')) + QStringLiteral(" fim");
        m_db->adminExec(QStringLiteral("insert into telka_ven.historico_neogrid (id_historico_neogrid, data_integracao, codigo_empresa,"
                                       " automatico, caminho_arquivos, mensagem_integracao) values"
                                       " (9001, now(), 5, 1, '/x', '%1')").arg(written));
        // Takes the row out again by its id, whatever the checks do, so company 5 gets its history
        // back as it was.
        const auto remove = qScopeGuard([this] { m_db->adminExec(QStringLiteral("delete from telka_ven.historico_neogrid where id_historico_neogrid = 9001")); });
        consoleOn(5);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            screen.PageControl1->setCurrentWidget(screen.TabSheet2);
            QTableView *history = screen.cxGridDBTableView1;
            const QModelIndex message = history->model()->index(0, 6);
            QCOMPARE(message.data().toString(), written);
            QCOMPARE(message.data(Qt::ToolTipRole).toString(), written);
            QVERIFY(!history->itemDelegateForColumn(6)); // the grid's own plain delegate
            QCOMPARE(history->textElideMode(), Qt::ElideRight); // "Erro: valor…", never cut in the middle

            m_notices.clear();
            const QModelIndex firstCell = history->model()->index(0, 0);
            // The page has only just been selected. Until it is laid out the cell's rectangle is
            // empty and its centre would be no place to click.
            QTRY_VERIFY(history->isVisible() && !history->visualRect(firstCell).isEmpty()); // laid out on its tab
            // A user's double click: a click, then the second press Qt reports as the double click.
            const QPoint onIt = history->visualRect(firstCell).center();
            QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, onIt);
            QTest::mouseDClick(history->viewport(), Qt::LeftButton, {}, onIt);
            // One box for the two clicks: the single click before the double one must not open its
            // own. The click lands on the first column, so the message shows from any part of the
            // row and not just from its own cell.
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Information);
            QCOMPARE(m_notices.shown().first().text, written);
        });
    }

    void cancelledPeriod()
    {
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Set by hand, as a confirmation answered with No leaves it in periodDialog(). A flag that
        // was false from the start would pass the check below even if cancelling did not reset it.
        dialog.v_confirmar = true;
        dialog.b_cancelar->click();
        QVERIFY(!dialog.v_confirmar);
        QVERIFY(!dialog.isVisible());
    }
};

// Supplies main() with a QApplication and runs the private slots. The class is declared in a
// source file and not in a header, so its moc output has to be included after it.
QTEST_MAIN(IntegrationScreensTest)
#include "tst_integrationscreens.moc"
