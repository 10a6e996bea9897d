// The base form: Enter navigation, Esc, the update-flag setters, the
// one-window dialog's exit button and menu, and the error boundary of handlers.

#include "DatabaseTestCase.h"
#include "DbEdit.h"
#include "DbError.h"
#include "DbGrid.h"
#include "DbQuery.h"
#include "DetailGrid.h"
#include "EntryGrid.h"
#include "GlobalForm.h"
#include "ModuleError.h"
#include "ScreenSupport.h"
#include "ScriptedNotices.h"
#include "SingleForm.h"
#include "SpeedButton.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A screen with an edit box, a standard data grid and another edit box.
class TestScreen : public TCF_Global_FormXE
{
public:
    // The screen only borrows the source, which must outlive it, as must the query behind it.
    TestScreen(DataSource *source)
    {
        auto *body = new QVBoxLayout;
        // Qt's default tab order follows the order of creation, so first, grid and last are
        // created in the order in which Enter should visit them.
        first = new QLineEdit(this);
        grid = new DbGrid(this);
        grid->bind(source);
        last = new QLineEdit(this);
        body->addWidget(first);
        body->addWidget(grid);
        body->addWidget(last);
        // The cast is unchecked: it relies on the base form having a QVBoxLayout as its layout.
        static_cast<QVBoxLayout *>(layout())->addLayout(body);
        formCreated();
    }
    QLineEdit *first;
    DbGrid *grid;
    QLineEdit *last;
};

// A one-window dialog whose exit button starts work instead of closing.
class WorkDialog : public TCF_Single_FormXE
{
public:
    WorkDialog()
    {
        // Replaces the default click, which closes the dialog, so each press can be counted while
        // the window stays open.
        setB_SairClick([this] { ++runs; });
        formCreated();
    }
    int runs = 0;
};

} // namespace

class GlobalFormTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    GlobalFormTest()
        : DatabaseTestCase(QStringLiteral("tst_globalform"))
    {
    }

private:
    // Returns the query already open, as the flag tests need its fields. They address them by
    // position: 0 is the code, 1 the name and 2 the integration flag. The caller owns the query.
    std::unique_ptr<DbQuery> threeColumns()
    {
        auto q = std::make_unique<DbQuery>(m_connection.get());
        q->setSql({QStringLiteral("select codigo_empresa, razao_social, utiliza_integracao_neogrid from telka_fis.empresa order by 1")});
        q->setUpdateTable(QStringLiteral("telka_fis.empresa"));
        q->open();
        return q;
    }

private slots:
    void initTestCase()
    {
        m_db->adminExec(QStringLiteral("insert into telka_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois')"));
    }

    void enterMovesThroughControlsAndGridColumns()
    {
        // Query, source and screen are declared in this order so that they are destroyed in
        // reverse, the screen first.
        auto q = threeColumns();
        DataSource source;
        source.setDataSet(q.get());
        TestScreen screen(&source);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));

        screen.first->setFocus();
        QTest::keyClicks(screen.first, QStringLiteral("ab"));
        QCOMPARE(screen.first->text(), QStringLiteral("ab")); // other keys reach the control
        QTest::keyClick(screen.first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), screen.grid); // as Tab would

        // Starts on the middle of three columns, so one Enter reaches index 2 and the next has to
        // wrap to 0. Enter therefore never leaves the grid for the last edit box.
        screen.grid->setSelectedIndex(1);
        QTest::keyClick(screen.grid, Qt::Key_Return);
        QCOMPARE(screen.grid->selectedIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), screen.grid); // the grid keeps the key and the focus
        QTest::keyClick(screen.grid, Qt::Key_Return);
        QCOMPARE(screen.grid->selectedIndex(), 0); // after the last column, the first
    }

    void setFlagKey()
    {
        auto q = threeColumns();
        TCF_Global_FormXE form;
        // Unquoted names as the host's database reports them: in upper case, on the stand-in too.
        form.SetFlagKey(*q, {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("razao_social"), QStringLiteral("NADA")});
        // The lower-case duplicate and NADA match no field and are passed over without an error. A
        // field that is not named, such as number 2, is left without pfInWhere.
        QCOMPARE(q->field(0).providerFlags(), pfInUpdate | pfInWhere | pfInKey);
        QCOMPARE(q->field(1).providerFlags(), pfInUpdate | pfInWhere | pfInKey);
        QCOMPARE(q->field(2).providerFlags(), ProviderFlags(pfInUpdate));
        form.SetFlagKey(*q, {QStringLiteral("utiliza_integracao_neogrid")}); // letter case must match
        QCOMPARE(q->field(2).providerFlags(), ProviderFlags(pfInUpdate));
        // No name matched, so the code field counts as not named: it loses pfInWhere but keeps the
        // pfInKey of the first call. The setter adds key flags and does not take them back.
        QCOMPARE(q->field(0).providerFlags(), pfInUpdate | pfInKey);
        // An empty list is accepted, and it does not clear the key flag either.
        form.SetFlagKey(*q, {});
        QCOMPARE(q->field(0).providerFlags(), pfInUpdate | pfInKey);
    }

    void setFlagField()
    {
        auto q = threeColumns();
        TCF_Global_FormXE form;
        // Checked first, so that the later loss of the required mark is known to come from
        // SetFlagField.
        QVERIFY(q->field(1).required()); // razao_social is NOT NULL
        // Unlike SetFlagKey, this setter ignores letter case and replaces the whole set of flags;
        // here the empty set leaves none.
        form.SetFlagField(*q, {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Utiliza_Integracao_Neogrid")}, {});
        QCOMPARE(q->field(1).providerFlags(), ProviderFlags());
        QVERIFY(!q->field(1).required());
        QCOMPARE(q->field(2).providerFlags(), ProviderFlags());
        try {
            // The names are handled one by one, and the unknown one stops the call with an
            // exception. Nothing is rolled back, so the position of the bad name decides which
            // fields have changed.
            form.SetFlagField(*q, {QStringLiteral("codigo_empresa"), QStringLiteral("nada"), QStringLiteral("razao_social")}, pfInWhere);
            QFAIL("an unknown field was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Campo 'nada' não encontrado."));
        }
        QCOMPARE(q->field(0).providerFlags(), ProviderFlags(pfInWhere)); // changed before the unknown name
        QCOMPARE(q->field(1).providerFlags(), ProviderFlags());         // untouched after it
    }

    void singleFormMenu()
    {
        WorkDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!dialog.Localizar->isVisible());
        QVERIFY(!dialog.LimparFiltro->isVisible());
        QCOMPARE(dialog.Sair1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        // The key goes to the focused control, or to the dialog itself when no control has the
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F4, Qt::ControlModifier); // Ctrl+F4 clicks B_Sair: the work runs
        QCOMPARE(dialog.runs, 1);
        // The menu item takes the same path as the shortcut, so the count rises by one again.
        dialog.Sair1->trigger();
        QCOMPARE(dialog.runs, 2);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F9);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F10);
        QVERIFY(dialog.isVisible()); // F9 and F10 do nothing
        // Qt ignores a click on a disabled button, so the count must stay at 2.
        dialog.B_Sair->setEnabled(false);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(dialog.runs, 2); // a disabled button's item does nothing
    }

    // Esc would reject a dialog and drop unsaved edits: no base screen closes on it.
    void escapeLeavesEveryScreenOpen()
    {
        auto q = threeColumns();
        DataSource source;
        source.setDataSet(q.get());
        // Declared after the query and the source, so the screens that use them are destroyed
        // first.
        std::vector<std::unique_ptr<TCF_Global_FormXE>> screens;
        screens.push_back(std::make_unique<TestScreen>(&source));
        screens.push_back(std::make_unique<TCF_Single_FormXE>());
        screens.push_back(std::make_unique<TCF_EntryGridXE>(*m_connection));
        screens.push_back(std::make_unique<TCF_DetailGridXE>());
        for (auto &screen : screens) {
            // Names the failing screen in the messages. TestScreen has no Q_OBJECT, so it reports
            // the name of its nearest base that has one.
            const char *kind = screen->metaObject()->className();
            int closeAsked = 0;
            // The handler leaves the close action as it is, so the default applies. It holds a
            // reference to this round's counter, so the screen has to be closed before the round
            // ends.
            screen->OnClose = [&closeAsked](QObject *, TCF_Global_FormXE::CloseAction &) { ++closeAsked; };
            screen->show();
            QVERIFY2(QTest::qWaitForWindowActive(screen.get()), kind);
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.get();
            QTest::keyClick(focus, Qt::Key_Escape);
            QVERIFY2(screen->isVisible(), kind);
            // Visibility alone would not show a close that was asked for and then refused, hence
            // the count.
            QCOMPARE(closeAsked, 0);
            screen->close(); // the window's close box still closes it, through the close handler
            QVERIFY2(!screen->isVisible(), kind);
            QCOMPARE(closeAsked, 1);
        }
    }

    // Nothing thrown by a handler gets past the boundary: the host's process must survive.
    void handlersCatchEverything_data()
    {
        // The number selects what the handler throws. An empty message means that no box may
        // appear.
        QTest::addColumn<int>("thrown");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << 0 << true << QString();
        // A silent abort still counts as a failure for the caller, though the user is told
        // nothing.
        QTest::newRow("silent abort") << 1 << false << QString();
        QTest::newRow("module error") << 2 << false << "Mensagem do módulo";
        QTest::newRow("standard exception") << 3 << false << "vector too long";
        // A thrown value that is not an exception object carries no text, so a fixed message
        // stands in for it.
        QTest::newRow("anything else") << 4 << false << "Erro desconhecido no módulo NeoGrid.";
    }

    void handlersCatchEverything()
    {
        QFETCH(int, thrown);
        QFETCH(bool, succeeded);
        QFETCH(QString, message);
        // Records the boxes instead of showing them, as a modal box would hold up the test.
        ScriptedNotices notices;
        ScreenSupport::setNotices(&notices);
        const bool result = ScreenSupport::runHandler([thrown] {
            switch (thrown) {
            case 1: throw SilentAbort();
            case 2: throw ModuleError(QStringLiteral("Mensagem do módulo"));
            case 3: throw std::length_error("vector too long");
            case 4: throw 42;
            default: break;
            }
        });
        // Reset before the checks: a failed one returns at once and would leave the global pointer
        // aimed at a destroyed local object.
        ScreenSupport::setNotices(nullptr);
        QCOMPARE(result, succeeded);
        QCOMPARE(notices.shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(notices.shown().first().kind, Notices::Kind::Error);
            QCOMPARE(notices.shown().first().text, message);
        }
    }

    void singleFormClosesByDefault()
    {
        // No click handler is set here, so the exit button keeps its default, which closes the
        // dialog with Rejected.
        TCF_Single_FormXE dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(GlobalFormTest)
#include "tst_globalform.moc"
