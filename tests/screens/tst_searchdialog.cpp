// The search dialog against the stand-in: the statement it builds, searches
// with every letter-case choice (the text always a bound value), sorting, the
// one-row confirmation, the ways out, and what persists between two Open calls.

#include "DatabaseTestCase.h"
#include "DbError.h"
#include "DbGrid.h"
#include "DbQuery.h"
#include "PesquisaGlobal.h"
#include "ModalScript.h"
#include "ScreenSupport.h"
#include "ScriptedNotices.h"
#include "SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

const QString kSuppliers = QStringLiteral(
    "select f.codigo_fornecedor \"Código\", f.razao_social \"Razão Social\" from telka_mat.fornecedor f order by f.codigo_fornecedor");

class ScriptedSearch : public TF_PesquisaGlobalXE
{
public:
    using TF_PesquisaGlobalXE::TF_PesquisaGlobalXE;
    std::function<void(ScriptedSearch &)> script;
    bool shown = false;

    // Searches typed in the box and confirmed with Enter, as a user does.
    void search(const QString &text)
    {
        Word_Search->setFocus();
        Word_Search->setText(text); // typed (the test tool types only ASCII)
        QTest::keyClick(Word_Search, Qt::Key_Return);
    }
    QStringList rowsOf(int column)
    {
        QStringList values;
        if (!cdsMain->isActive())
            return {QStringLiteral("<closed>")};
        const int at = cdsMain->recNo();
        for (int i = 0; i < cdsMain->recordCount(); ++i)
            values << DBGrid1->model()->index(i, column).data().toString();
        if (at >= 0)
            cdsMain->moveTo(at);
        return values;
    }

protected:
    int showModal() override
    {
        shown = true;
        return ModalScript::exec(*this, [this] {
            if (script)
                script(*this);
        });
    }
};

} // namespace

class SearchDialogTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    SearchDialogTest()
        : DatabaseTestCase(QStringLiteral("tst_searchdialog"))
    {
    }

private:
    std::unique_ptr<ScriptedSearch> m_dialog;
    ScriptedNotices m_notices;
    QStringList m_sent;

private slots:
    void initTestCase()
    {
        m_db->adminExec(QStringLiteral("insert into telka_mat.fornecedor (codigo_fornecedor, razao_social) values"
                                       " (10, 'Fornecedor Dez'), (11, 'Fornecedora Onze'), (12, 'ação comércio'),"
                                       " (13, 'Acme'), (20, 'Zeta_X'), (100, 'O''Brien')"));
        m_connection->setStatementTrace([this](const QString &s) { m_sent << s; });
        ScreenSupport::setNotices(&m_notices);
    }

    void init()
    {
        m_dialog = std::make_unique<ScriptedSearch>(*m_connection);
        m_sent.clear();
        m_notices.clear();
    }

    void cleanupTestCase()
    {
        ScreenSupport::setNotices(nullptr);
        m_dialog.reset();
    }

    void statementAndPanel()
    {
        QStringList lines;
        QStringList columns;
        m_dialog->script = [&](ScriptedSearch &d) {
            lines = d.statementLines();
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                columns << d.ComboBox1->itemText(i);
            QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("Razão Social"));
            QCOMPARE(d.ComboBox2->currentText(), QStringLiteral("Iniciado"));
            QVERIFY(d.Panel1->isVisibleTo(&d));
            QVERIFY(d.Pesquisar1->isEnabled());
            QCOMPARE(QApplication::focusWidget(), d.Word_Search);
        };
        QVERIFY(!m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QStringLiteral(" Código ")).isValid());
        QCOMPARE(lines, (QStringList{"SELECT * FROM (", kSuppliers, ") derived", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                     "ORDER BY \"Código\""}));
        QCOMPARE(columns, (QStringList{"Código", "Razão Social"}));
        QVERIFY(!m_dialog->cdsMain->isActive()); // open only while Open runs
    }

    void searchWithEachLetterCase_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("upper, begins") << "upper" << "Iniciado" << "forn" << "WHERE UPPER(CAST(\"Razão Social\" AS text)) LIKE :valor_pesquisa"
                                       << QStringList{"10", "11"};
        QTest::newRow("upper keeps accented letters") << "upper" << "Contendo" << "ção" << "WHERE UPPER(CAST(\"Razão Social\" AS text)) LIKE :valor_pesquisa"
                                                      << QStringList{};
        QTest::newRow("lower, ends") << "lower" << "Finalizado" << "ONZE" << "WHERE LOWER(CAST(\"Razão Social\" AS text)) LIKE :valor_pesquisa"
                                     << QStringList{"11"};
        QTest::newRow("identical, contains") << "identical" << "Contendo" << "ção" << "WHERE CAST(\"Razão Social\" AS text) LIKE :valor_pesquisa"
                                             << QStringList{"12"};
        QTest::newRow("identical, equal") << "identical" << "=" << "Acme" << "WHERE \"Razão Social\" = :valor_pesquisa"
                                          << QStringList{"13"};
        QTest::newRow("quotes stay a value") << "identical" << "=" << "x' or '1'='1" << "WHERE \"Razão Social\" = :valor_pesquisa"
                                             << QStringList{};
        QTest::newRow("a quote in the text") << "identical" << "Iniciado" << "O'B" << "WHERE CAST(\"Razão Social\" AS text) LIKE :valor_pesquisa"
                                             << QStringList{"100"};
        QTest::newRow("underscore is a wildcard") << "upper" << "Iniciado" << "ZETA_" << "WHERE UPPER(CAST(\"Razão Social\" AS text)) LIKE :valor_pesquisa"
                                                  << QStringList{"20"};
        QTest::newRow("percent matches all") << "upper" << "Contendo" << "%" << "WHERE UPPER(CAST(\"Razão Social\" AS text)) LIKE :valor_pesquisa"
                                             << QStringList{"10", "11", "12", "13", "20", "100"};
    }

    void searchWithEachLetterCase()
    {
        QFETCH(QString, radio);
        QFETCH(QString, op);
        QFETCH(QString, text);
        QFETCH(QString, condition);
        QFETCH(QStringList, codes);
        QStringList lines;
        QStringList found;
        m_dialog->script = [&](ScriptedSearch &d) {
            (radio == "upper" ? d.RadioMaiuscula : radio == "lower" ? d.RadioMinuscula : d.RadioIdentico)->setChecked(true);
            d.ComboBox2->setCurrentText(op);
            d.search(text);
            lines = d.statementLines();
            found = d.cdsMain->isActive() && !d.cdsMain->isEmpty() ? d.rowsOf(0) : QStringList{};
        };
        const QVariant result = m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString());
        QCOMPARE(lines.mid(3, 3), (QStringList{"/* Clausula WHERE */", condition, "/* Clausula ORDER BY */"}));
        if (codes.size() == 1) { // one row: confirmed at once
            QCOMPARE(result.toString(), codes.first());
        } else {
            QCOMPARE(found, codes);
        }
        // Nothing refused; a search that found nothing says so, and only that.
        const QStringList said = codes.isEmpty() ? QStringList{QStringLiteral("Nenhum registro encontrado.")} : QStringList{};
        QStringList shown;
        for (const auto &notice : m_notices.shown())
            shown << notice.text;
        QCOMPARE(shown, said);
    }

    void enterInTheBox()
    {
        QWidget *focusAfterMany = nullptr;
        QWidget *focusAfterNone = nullptr;
        int currentAfterMany = -1;
        m_dialog->script = [&](ScriptedSearch &d) {
            d.search(QStringLiteral("forn"));
            focusAfterMany = QApplication::focusWidget();
            currentAfterMany = d.cdsMain->recNo();
            d.search(QStringLiteral("nada disso"));
            focusAfterNone = QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // OK on an empty list
        };
        QVERIFY(!m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString()).isValid());
        QCOMPARE(focusAfterMany, m_dialog->Word_Search);
        QCOMPARE(currentAfterMany, 0);
        QCOMPARE(focusAfterNone, m_dialog->DBGrid1);
        QCOMPARE(m_notices.shown().size(), 1); // the search that found nothing says so
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Nenhum registro encontrado."));
    }

    void waysOut()
    {
        m_dialog->script = [](ScriptedSearch &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
        QVERIFY(!m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString()).isValid());
        m_dialog->script = [](ScriptedSearch &d) { d.B_Cancela->click(); };
        QVERIFY(!m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString()).isValid());
        m_dialog->script = [](ScriptedSearch &d) {
            d.DBGrid1->setFocus();
            d.cdsMain->moveTo(2);
            QTest::keyClick(d.DBGrid1, Qt::Key_Return); // Enter outside the search box is OK
        };
        QCOMPARE(m_dialog->Open(kSuppliers, 2, 2, 1, pgWordSearch, QString()).toString(), QStringLiteral("ação comércio"));
    }

    // The keypad's Enter is Enter: a search in the box, OK elsewhere.
    void keypadEnterActsAsEnter()
    {
        m_dialog->script = [](ScriptedSearch &d) {
            d.Word_Search->setFocus();
            d.Word_Search->setText(QStringLiteral("13"));
            QTest::keyClick(d.Word_Search, Qt::Key_Enter, Qt::KeypadModifier); // one row found: confirmed at once
        };
        QCOMPARE(m_dialog->Open(kSuppliers, 1, 1, 4, pgWordSearch, QString()).toString(), QStringLiteral("13"));
        m_dialog->script = [](ScriptedSearch &d) {
            d.DBGrid1->setFocus();
            d.cdsMain->moveTo(2);
            QTest::keyClick(d.DBGrid1, Qt::Key_Enter, Qt::KeypadModifier);
        };
        QCOMPARE(m_dialog->Open(kSuppliers, 2, 2, 1, pgWordSearch, QString()).toString(), QStringLiteral("ação comércio"));
    }

    void sortKeepsTheSearch()
    {
        QStringList lines;
        QStringList names;
        m_dialog->script = [&](ScriptedSearch &d) {
            d.RadioMaiuscula->setChecked(true);
            d.search(QStringLiteral("forn"));
            d.DBGrid1TitleClick(QStringLiteral("Código"));
            d.DBGrid1TitleClick(QStringLiteral("Razão Social"));
            lines = d.statementLines();
            names = d.rowsOf(1);
        };
        m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString());
        QCOMPARE(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE UPPER(CAST(\"Razão Social\" AS text)) LIKE :valor_pesquisa",
                                            "/* Clausula ORDER BY */", "ORDER BY \"Razão Social\""}));
        QCOMPARE(names, (QStringList{"Fornecedor Dez", "Fornecedora Onze"}));
    }

    void quotedColumnNames()
    {
        const QString sql = QStringLiteral("select codigo_fornecedor \"Cód\"\"igo\", razao_social from telka_mat.fornecedor");
        QStringList lines;
        m_dialog->script = [&](ScriptedSearch &d) {
            d.ComboBox1->setCurrentIndex(0);
            d.ComboBox2->setCurrentText(QStringLiteral(">="));
            d.RadioIdentico->setChecked(true);
            d.search(QStringLiteral("100"));
            lines = d.statementLines();
        };
        QCOMPARE(m_dialog->Open(sql, 2, 1, 1, pgWordSearch, QString()).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(lines.at(4), QStringLiteral("WHERE \"Cód\"\"igo\" >= :valor_pesquisa"));
    }

    void refusedStatementsAndSearches()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, m_dialog->Open(QStringLiteral("select * from telka_mat.nada"), 1, 1, 1, pgWordSearch, QString()));
        QVERIFY(!m_dialog->shown);

        QString listState;
        bool hourglassLeft = true;
        m_dialog->script = [&](ScriptedSearch &d) {
            emit d.DBGrid1->titleClicked(QStringLiteral("sem_coluna")); // a title click: the standard error box
            hourglassLeft = QApplication::overrideCursor() != nullptr;
            listState = d.rowsOf(0).value(0);
            d.B_OK->click();
        };
        QVERIFY(!m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString()).isValid()); // OK on a closed list: no value
        QCOMPARE(listState, QStringLiteral("<closed>"));
        QVERIFY(!hourglassLeft);
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Error);
        QVERIFY(m_notices.shown().first().text.contains(QLatin1String("sem_coluna")));
    }

    void rowIdAndDefaults()
    {
        const QString sql = QStringLiteral("select codigo_fornecedor \"ROWID\", razao_social \"Nome\", cgc from telka_mat.fornecedor"
                                           " where codigo_fornecedor = 13");
        QStringList columns;
        bool hidden = false;
        int operatorIndex = 0;
        m_dialog->script = [&](ScriptedSearch &d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                columns << d.ComboBox1->itemText(i);
            hidden = d.DBGrid1->isColumnHidden(0);
            operatorIndex = d.ComboBox2->currentIndex();
            d.B_OK->click();
        };
        QCOMPARE(m_dialog->Open(sql, 1, 2, 12, pgWordSearch, QString()).toString(), QStringLiteral("13"));
        QCOMPARE(columns, (QStringList{"Nome", "CGC"})); // a quoted alias as written, an unquoted name in upper case
        QVERIFY(hidden);
        QCOMPARE(operatorIndex, -1); // out of the list: nothing chosen
    }

    // Names and descriptions are shown whole, and the columns fill the grid.
    void columnsFitTheirValues()
    {
        const QString sql = QStringLiteral("select codigo_fornecedor \"Código\", razao_social || ' Comércio e Representações Ltda'"
                                           " \"Razão Social\", 'ativo' \"Situação\" from telka_mat.fornecedor order by 1");
        m_dialog->script = [](ScriptedSearch &d) {
            QHeaderView *header = d.DBGrid1->horizontalHeader();
            const QFontMetrics metrics(d.DBGrid1->font());
            int widest = 0;
            for (const QString &name : d.rowsOf(1))
                widest = std::max(widest, metrics.horizontalAdvance(name));
            // Whole, or (a display font too wide for the dialog) as wide as a column may be: two thirds of the grid.
            const int viewport = d.DBGrid1->viewport()->width();
            QVERIFY2(header->sectionSize(1) > widest || header->sectionSize(1) >= viewport * 2 / 3 - 1,
                     qPrintable(QStringLiteral("%1 <= %2 in %3").arg(header->sectionSize(1)).arg(widest).arg(viewport)));
            QVERIFY(header->sectionSize(0) < header->sectionSize(1)); // a code is not given a name's room
            QVERIFY2(header->length() >= viewport, qPrintable(QStringLiteral("%1 < %2").arg(header->length()).arg(viewport)));
            d.B_Cancela->click();
        };
        QVERIFY(!m_dialog->Open(sql, 1, 2, 1, pgWordSearch, QString()).isValid());
    }

    void persistsBetweenOpens()
    {
        m_dialog->script = [](ScriptedSearch &d) {
            d.RadioIdentico->setChecked(true);
            d.Word_Search->setText(QStringLiteral("abc"));
        };
        m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString());
        QString selected;
        bool identical = false;
        bool searchEnabled = false;
        m_dialog->script = [&](ScriptedSearch &d) {
            selected = d.Word_Search->selectedText();
            identical = d.RadioIdentico->isChecked();
            searchEnabled = d.B_Localiza->isEnabled();
        };
        m_dialog->Open(kSuppliers, 1, 2, 1, pgWordSearch, QString());
        QCOMPARE(selected, QStringLiteral("abc"));
        QVERIFY(identical);
        QVERIFY(searchEnabled);
    }

    void singleStyle()
    {
        bool panel = true;
        bool f3 = true;
        QWidget *focus = nullptr;
        m_dialog->script = [&](ScriptedSearch &d) {
            panel = d.Panel1->isVisibleTo(&d) || d.B_Localiza->isVisibleTo(&d);
            f3 = d.Pesquisar1->isEnabled();
            focus = QApplication::focusWidget();
            d.cdsMain->moveTo(1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        QCOMPARE(m_dialog->Open(kSuppliers, 1, 1, 1, pgSingle, QString()).toString(), QStringLiteral("11"));
        QVERIFY(!panel);
        QVERIFY(!f3);
        QCOMPARE(focus, m_dialog->DBGrid1);
    }

    void twinDialog()
    {
        TF_PesquisaGlobal7 older(*m_connection);
        QCOMPARE(older.objectName(), QStringLiteral("F_PesquisaGlobal7"));
        const auto condition = TF_PesquisaGlobalXE::Predicado(QStringLiteral("Finalizado"), QStringLiteral("  abc \t"));
        QCOMPARE(condition.sql, QStringLiteral("LIKE :valor_pesquisa"));
        QCOMPARE(condition.value, QStringLiteral("%abc"));
        QCOMPARE(TF_PesquisaGlobalXE::Predicado(QStringLiteral("<>"), QStringLiteral("x")).sql, QStringLiteral("<> :valor_pesquisa"));
    }
};

QTEST_MAIN(SearchDialogTest)
#include "tst_searchdialog.moc"
