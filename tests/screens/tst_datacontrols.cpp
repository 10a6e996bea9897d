// Data-aware controls and table views over a cached dataset.

#include "DataSource.h"
#include "DatabaseTestCase.h"
#include "DbCheckBox.h"
#include "DbEdit.h"
#include "DbQuery.h"
#include "DbTableView.h"
#include "DbText.h"
#include "ScreenSupport.h"
#include "ScriptedNotices.h"

#include <QTest>
#include <QVBoxLayout>

// Binds edit, text, check box and table view to one cached query and checks both directions:
// moving to another row refreshes the controls, and input through them changes the dataset. Each
// test opens its own query through products(), but the two rows inserted at the start are shared.
// The slots run in declaration order, so the first test cancels its edits and the second still
// finds product 2 unchecked.
class DataControlsTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    DataControlsTest()
        : DatabaseTestCase(QStringLiteral("tst_datacontrols"))
    {
    }

private:
    ScriptedNotices m_notices;

    // Opens a fresh query over two joined tables, with updates directed at produto_neogrid alone.
    // Ordering by the first column fixes the positions the tests rely on: product 1 is row 0,
    // product 2 is row 1. The caller owns the query and declares it before the data source, so it
    // is destroyed after the source.
    std::unique_ptr<DbQuery> products()
    {
        auto q = std::make_unique<DbQuery>(m_connection.get());
        q->setSql({QStringLiteral("select pn.*, p.descricao from telka_ven.produto_neogrid pn, telka_ven.produto p"),
                   QStringLiteral(" where p.sequencial_produto = pn.sequencial_produto order by 1")});
        q->setCachedUpdates(true);
        q->setUpdateTable(QStringLiteral("telka_ven.produto_neogrid"));
        q->setAfterPost([](DbQuery &ds) { ds.applyUpdates(); }); // as the settings screen's product list does
        q->open();
        return q;
    }

private slots:
    void initTestCase()
    {
        // The rows end in 1 and 0, which gives one checked and one unchecked box. The tags in the
        // first description let the test see whether DbText passes markup through unchanged.
        m_db->adminExec(QStringLiteral("insert into telka_ven.produto values (1, 'P1', '<b>Um</b>', null, null), (2, 'P2', 'Dois', null, null);"
                                       "insert into telka_ven.produto_neogrid values (1, 7, 1, 1), (2, 7, 2, 0);"));
        ScreenSupport::setNotices(&m_notices);
    }

    void cleanupTestCase()
    {
        // m_notices is a member of this object, so the global pointer is cleared before the object
        // goes away.
        ScreenSupport::setNotices(nullptr);
    }

    void editTextAndCheckBoxFollowTheRow()
    {
        auto q = products();
        DataSource source;
        source.setDataSet(q.get());
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new DbEdit(&window);
        // The binding uses upper case while the field is read in lower case further down; both
        // reach the same column.
        edit->bind(&source, QStringLiteral("SEQUENCIAL_PRODUTO"));
        auto *text = new DbText(&window);
        text->bind(&source, QStringLiteral("descricao"));
        auto *check = new DbCheckBox(&window);
        check->bind(&source, QStringLiteral("integracao_ativa"));
        auto *other = new QLineEdit(&window);
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(text), static_cast<QWidget *>(check), static_cast<QWidget *>(other)})
            layout->addWidget(w);
        window.show();
        // Key clicks and focus changes depend on an active window, so nothing is typed before this
        // succeeds.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(edit->text(), QStringLiteral("1"));
        QCOMPARE(text->text(), QStringLiteral("<b>Um</b>"));
        QVERIFY(check->isChecked());
        q->next();
        QCOMPARE(edit->text(), QStringLiteral("2"));
        QVERIFY(!check->isChecked());

        check->click(); // writes "1" and puts the row into edit state
        QCOMPARE(q->state(), DbQuery::State::Edit);
        QCOMPARE(q->fieldByName(QStringLiteral("integracao_ativa")).asString(), QStringLiteral("1"));

        edit->setFocus();
        // With the old text selected, "x" replaces "2" instead of making "2x".
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("x"));
        other->setFocus(); // leaving the box writes its text: not a number
        QCOMPARE(m_notices.shown().size(), 1);
        QVERIFY(m_notices.shown().first().text.contains(QLatin1String("SEQUENCIAL_PRODUTO")));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1"));
        other->setFocus();
        QCOMPARE(q->fieldByName(QStringLiteral("sequencial_produto")).asString(), QStringLiteral("1"));
        // Drops both the check box change and the typed number. The row was never posted, so the
        // after-post handler did not run and the table keeps its 0.
        q->cancel();
        QCOMPARE(edit->text(), QStringLiteral("2"));
    }

    void tableViewColumns()
    {
        auto q = products();
        DataSource source;
        source.setDataSet(q.get());
        DbTableView view;
        view.bind(&source, {{QStringLiteral("Produto"), QStringLiteral("SEQUENCIAL_PRODUTO"), 61},
                            {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 562},
                            {QStringLiteral("Ativo"), QStringLiteral("INTEGRACAO_ATIVA"), 71, DbTableModel::Presentation::CheckBox, true}});
        QAbstractItemModel *m = view.model();
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ativo"));
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(view.columnWidth(1), 562);
        QCOMPARE(m->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // A click on a check box posts the row at once, and its after-post applies it.
        QVERIFY(m->setData(m->index(1, 2), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(q->state(), DbQuery::State::Browse);
        // Read through m_db rather than the query, so the 1 comes from the table and not from the
        // cached row.
        QCOMPARE(m_db->adminValue(QStringLiteral("select integracao_ativa from telka_ven.produto_neogrid where id_produto_neogrid = 2")).toInt(), 1);
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    }
};

QTEST_MAIN(DataControlsTest)
#include "tst_datacontrols.moc"
