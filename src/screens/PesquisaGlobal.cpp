#include "PesquisaGlobal.h"

#include "DataSource.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbGrid.h"
#include "DbQuery.h"
#include "KeyRouter.h"
#include "PopupMenus.h"
#include "ScreenSupport.h"
#include "SearchStatement.h"
#include "SpeedButton.h"
#include "SqlDialect.h"
#include "StatementClauses.h"
#include "ToolBarSeparator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobalXE *F_PesquisaGlobalXE = nullptr;


TF_PesquisaGlobalXE::TF_PesquisaGlobalXE(DbConnection &connection, QWidget *parent)
    : QDialog(parent)
    , m_connection(connection)
{
    KeyRouter::install();
    setObjectName(QStringLiteral("F_PesquisaGlobalXE"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(506, 360);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar2"));
    ScreenSupport::paintWhite(toolBar);
    toolBar->setFixedHeight(37);
    auto *buttons = new QHBoxLayout(toolBar);
    buttons->setContentsMargins(4, 5, 4, 3);
    B_OK = new SpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), false, toolBar);
    B_Cancela = new SpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), false, toolBar);
    B_Localiza = new SpeedButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"), false, toolBar);
    B_Localiza->setEnabled(false);
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    buttons->addWidget(new ToolBarSeparator(QStringLiteral("ToolButton2"), 8, toolBar));
    buttons->addWidget(B_Localiza);
    buttons->addStretch();
    layout->addWidget(toolBar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto *search = new QHBoxLayout(Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    ComboBox2->addItems(SearchStatement::operatorCaptions());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioMaiuscula->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2), static_cast<QWidget *>(Word_Search),
                       static_cast<QWidget *>(RadioMaiuscula), static_cast<QWidget *>(RadioMinuscula), static_cast<QWidget *>(RadioIdentico)})
        search->addWidget(w);
    layout->addWidget(Panel1);

    cdsMain = new DbQuery(&connection, this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
    cdsMain->setAfterOpen([this](DbQuery &) { presentColumns(); });
    DataSource1 = new DataSource(this);
    DataSource1->setDataSet(cdsMain);
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->bind(DataSource1);
    DBGrid1->setReadOnly(true);
    layout->addWidget(DBGrid1);

    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenus::addItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3,
                                     [this] {
                                         if (B_Localiza->isEnabled())
                                             B_Localiza->click();
                                         else
                                             ScreenSupport::runHandler([this] { B_LocalizaClick(); });
                                     });
    PopupMenus::addItem(PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    OK1 = PopupMenus::addItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return, [this] { B_OK->click(); });
    Cancela1 = PopupMenus::addItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape, [this] { B_Cancela->click(); });
    PopupMenus::attach(this, PopupMenu1);
    PopupMenus::attach(DBGrid1, PopupMenu1);
    PopupMenu2 = new QMenu(this);
    Localizar1 = PopupMenus::addItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return,
                                     [this] { ScreenSupport::runHandler([this] { Localizar1Click(); }); });
    PopupMenus::attach(Word_Search, PopupMenu2);

    connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { B_LocalizaClick(); }); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OK->click(); });
    connect(DBGrid1, &DbGrid::titleClicked, this,
            [this](const QString &field) { ScreenSupport::runHandler([this, field] { DBGrid1TitleClick(field); }); });
}

QStringList TF_PesquisaGlobalXE::statementLines() const
{
    return cdsMain->sql();
}

QVariant TF_PesquisaGlobalXE::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString &OrderField, const QVariantMap &Bound)
{
    cdsMain->close();
    cdsMain->setSql(SearchStatement::wrapped(m_connection.dialect(), SQL, OrderField));
    // Kept by name through the statement's later changes (a search, a sort).
    for (auto it = Bound.cbegin(); it != Bound.cend(); ++it)
        cdsMain->paramByName(it.key()).setValue(it.value());
    cdsMain->open();

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowId = -1;
        for (int i = 0; i < cdsMain->fieldCount(); ++i) {
            ComboBox1->addItem(cdsMain->field(i).name());
            if (cdsMain->field(i).name().toUpper() == QLatin1String("ROWID"))
                rowId = i;
        }
        ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        if (rowId >= 0)
            ComboBox1->removeItem(rowId);
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        m_searchPanelInUse = true;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        m_searchPanelInUse = false;
    }

    const int modal = showModal();
    QVariant result;
    if (modal == QDialog::Accepted && cdsMain->isActive() && !cdsMain->isEmpty())
        result = cdsMain->field(ResultField - 1).value();
    cdsMain->close();
    return result;
}

TF_PesquisaGlobalXE::Condition TF_PesquisaGlobalXE::Predicado(const QString &operador, const QString &valor)
{
    return SearchStatement::predicate(operador, valor);
}

void TF_PesquisaGlobalXE::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobalXE::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobalXE::B_LocalizaClick()
{
    {
        ScreenSupport::WaitCursor wait;
        const auto letterCase = RadioMaiuscula->isChecked() ? SearchStatement::LetterCase::Upper
            : RadioMinuscula->isChecked()                   ? SearchStatement::LetterCase::Lower
                                                            : SearchStatement::LetterCase::AsTyped;
        const SearchStatement::Condition condition = SearchStatement::whereLine(
            m_connection.dialect(), ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), letterCase);
        cdsMain->setSql(StatementClauses::withCondition(cdsMain->sql(), condition.sql));
        cdsMain->paramByName(SearchStatement::Parameter).setText(condition.value);
        try {
            cdsMain->open();
        } catch (...) {
            cdsMain->close(); // the list stays empty; the statement keeps the condition
            throw;
        }
    }
    const int rows = cdsMain->recordCount();
    if (rows == 0)
        ScreenSupport::notices().show(Notices::Kind::Information, QStringLiteral("Nenhum registro encontrado."), Notices::Buttons::Ok);
    if (rows == 1) {
        B_OK->click();
        throw SilentAbort();
    }
    if (rows >= 2) {
        cdsMain->first();
        throw SilentAbort(); // the action that started the search ends here
    }
}

void TF_PesquisaGlobalXE::Localizar1Click()
{
    B_LocalizaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobalXE::DBGrid1TitleClick(const QString &fieldName)
{
    ScreenSupport::WaitCursor wait;
    const QString value = cdsMain->params().find(SearchStatement::Parameter)
        ? cdsMain->paramByName(SearchStatement::Parameter).value().toString()
        : QString();
    cdsMain->setSql(StatementClauses::withSearchSort(cdsMain->sql(), m_connection.dialect().quotedColumn(fieldName)));
    if (DbParam *p = cdsMain->params().find(SearchStatement::Parameter))
        p->setText(value);
    try {
        cdsMain->open();
    } catch (...) {
        cdsMain->close();
        throw;
    }
}

void TF_PesquisaGlobalXE::FormShow()
{
    if (m_searchPanelInUse) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobalXE::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    // The window's activation follows the show and resets the selection: select again then.
    QMetaObject::invokeMethod(this, [this] { if (isVisible()) FormShow(); }, Qt::QueuedConnection);
}

void TF_PesquisaGlobalXE::presentColumns()
{
    for (int i = 0; i < DBGrid1->model()->columnCount(); ++i) {
        const bool rowId = DBGrid1->tableModel()->fieldName(i).toUpper() == QLatin1String("ROWID");
        DBGrid1->setColumnHidden(i, rowId);
    }
    // Names and descriptions whole, up to two thirds of the grid; the last column takes what is left.
    DBGrid1->fitColumnsToValues();
}

TF_PesquisaGlobal7::TF_PesquisaGlobal7(DbConnection &connection, QWidget *parent)
    : TF_PesquisaGlobalXE(connection, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
}
