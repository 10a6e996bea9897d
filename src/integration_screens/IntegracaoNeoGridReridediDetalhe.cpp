/*
 * Builds and drives the settings screen of the company that is current in the console, over two
 * separate data paths. The boxes at the top are bound to the console's own MainTable row, so they
 * edit that row directly and wait for a save. The product and history lists come from two queries
 * owned by the screen, opened in FormShow with the company's code as parameter. A product change
 * is posted or deleted locally, and the query's events then pass it to applyProducts, which writes
 * it to the database. Errors are thrown as exceptions; one raised while the lists open is kept and
 * handed over later by throwIfNotShown.
 */
#include "IntegracaoNeoGridReridediDetalhe.h"

#include "DataSource.h"
#include "DatabaseHelpers.h"
#include "DbCheckBox.h"
#include "DbConnection.h"
#include "DbEdit.h"
#include "DbQuery.h"
#include "DbTableView.h"
#include "DbText.h"
#include "FolderPicker.h"
#include "FormatSettings.h"
#include "GlobalLibrary.h"
#include "HostObjects.h"
#include "IntegracaoNeoGridReridedi.h"
#include "IntegracaoNeoGridReridediPeriodoSelecionado.h"
#include "IntegrationStatements.h"
#include "ModuleError.h"
#include "PesquisaGlobal.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TF_IntegracaoNeoGridReridediDetalhe *F_IntegracaoNeoGridReridediDetalhe = nullptr;

namespace {

// The history grid's "Mensagens", its last column.
constexpr int kHistoryMessageColumn = 6;

const QString kInactiveSupplier =
    QStringLiteral("Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ");

// A right-aligned caption of the settings grid.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A flat button that shows only its glyph, square.
void glyphOnly(SpeedButton *button, const QIcon &glyph, int side)
{
    button->setIcon(glyph);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(side, side);
    // The icon leaves 2 pixels free on each side: a button of side 20 gets a 16-pixel icon, one of
    // side 25 gets 21.
    button->setIconSize(QSize(side - 4, side - 4));
}

// Changes only the weight of the font the widget already has, so the size inherited from its
// parent stays. The parent's font therefore has to be set before this is called.
void boldNavy(QWidget *w)
{
    QFont font = w->font();
    font.setBold(true);
    w->setFont(font);
    w->setStyleSheet(QStringLiteral("color: navy"));
}

// A tab's grid with its column of buttons at the right.
QWidget *gridWithButtons(QWidget *grid, const QList<QWidget *> &buttons, QWidget *parent)
{
    // The grid and the buttons may arrive with another parent: adding them to layouts installed on
    // this page makes the page their parent, and it then owns them.
    auto *page = new QWidget(parent);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(grid, 1);
    auto *column = new QVBoxLayout;
    for (QWidget *b : buttons)
        column->addWidget(b);
    // The stretch below the last button keeps the buttons together at the top, however tall the
    // page grows.
    column->addStretch();
    row->addLayout(column);
    return page;
}

// The supplier's entity id as text (the helper's text form) as a number;
// an empty text or one that is no number is refused.
double entityIdOf(const QString &text, double supplier)
{
    // The text is parsed first but the result is judged after the test for empty text, so that a
    // missing entity gets its own message. For supplier 12, an empty text says that 12 has no
    // entity, "34x" says that the entity is not a valid number, and "340" returns 340.
    bool ok = false;
    const double id = FormatSettings::global().number(text, &ok);
    if (text.trimmed().isEmpty())
        throw ModuleError(QStringLiteral("O fornecedor %1 não tem entidade cadastrada: escolha outro fornecedor ou "
                                         "complete o cadastro dele.").arg(supplier));
    if (!ok)
        throw ModuleError(QStringLiteral("A entidade do fornecedor %1 (\"%2\") não é um número válido.").arg(supplier).arg(text));
    return id;
}

} // namespace

// Builds the controls, binds them and prepares both queries, but opens neither: that waits for
// FormShow. The order matters in places: the panel's font comes before its children, and each
// query before the data source and grid that use it.
TF_IntegracaoNeoGridReridediDetalhe::TF_IntegracaoNeoGridReridediDetalhe(TF_IntegracaoNeoGridReridedi &console, QWidget *parent)
    : TCF_DetailGridXE(parent)
    , m_console(console)
{
    // The screen's queries share the connection of the console's MainTable, so that table must
    // already have one when the screen is created.
    DbConnection &connection = *console.MainTable->connection();
    setObjectName(QStringLiteral("F_IntegracaoNeoGridReridediDetalhe"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Reridedi - Detalhes"));
    resize(770, 493 + Panel_ToolBar->height());
    B_Novo->hide();

    // The company's settings, bound to the console's current row, in a grid
    // laid out as the screen was drawn (captions right-aligned before their
    // boxes, each button beside its box) that grows with the display's font
    // instead of clipping.
    pnltopo = new QWidget(this);
    pnltopo->setObjectName(QStringLiteral("pnltopo"));
    pnltopo->setMinimumHeight(147);
    QFont small = pnltopo->font(); // the form's 8-point font (height -11)
    small.setPixelSize(11);
    // Set before the panel's children are created, because boldNavy copies the font they inherit
    // from it.
    pnltopo->setFont(small);
    auto *grid = new QGridLayout(pnltopo);
    grid->setContentsMargins(4, 33, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnMinimumWidth(0, 119);
    DBText2 = new DbText(pnltopo);
    DBText2->setObjectName(QStringLiteral("DBText2"));
    DBText2->bind(console.dsMainTable, QStringLiteral("DESCRICAO_EMPRESA"));
    boldNavy(DBText2);
    grid->addWidget(caption(QStringLiteral("Empresa"), pnltopo), 0, 0);
    grid->addWidget(DBText2, 0, 1, 1, 2);

    DBEditCaminhoArquivo = new DbEdit(pnltopo);
    DBEditCaminhoArquivo->setObjectName(QStringLiteral("DBEditCaminhoArquivo"));
    DBEditCaminhoArquivo->setMinimumWidth(454);
    DBEditCaminhoArquivo->bind(console.dsMainTable, QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO"));
    bCaminho = new SpeedButton(QStringLiteral("bCaminho"), QString(), QString(), false, pnltopo);
    glyphOnly(bCaminho, style()->standardIcon(QStyle::SP_DirOpenIcon), 20);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(3);
    folderRow->addWidget(DBEditCaminhoArquivo);
    folderRow->addWidget(bCaminho);
    folderRow->addStretch(1);
    grid->addWidget(caption(QStringLiteral("Cominho Arquivos"), pnltopo), 1, 0);
    grid->addLayout(folderRow, 1, 1, 1, 2);

    DBEditFornecedor = new DbEdit(pnltopo);
    DBEditFornecedor->setObjectName(QStringLiteral("DBEditFornecedor"));
    DBEditFornecedor->setFixedWidth(78);
    DBEditFornecedor->bind(console.dsMainTable, QStringLiteral("INTEGRACAO_NEOGRID_FORNEC"));
    // Leaving the box runs the supplier check. The search button writes the field without leaving
    // the box afterwards, so bFornecedorClick calls the same check itself.
    DBEditFornecedor->setExitHandler([this](QObject *sender) { DBEditFornecedorWExit(sender); });
    bFornecedor = new SpeedButton(QStringLiteral("bFornecedor"), QString(), QStringLiteral("Pesquisa Fornecedor"), false, pnltopo);
    glyphOnly(bFornecedor, QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)), 21);
    DBText1 = new DbText(pnltopo);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->bind(console.dsMainTable, QStringLiteral("razao_social_fornecedor"));
    boldNavy(DBText1);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->setSpacing(3);
    supplierRow->addWidget(DBEditFornecedor);
    supplierRow->addWidget(bFornecedor);
    supplierRow->addWidget(DBText1, 1);
    grid->addWidget(caption(QStringLiteral("Fornecedor Integração"), pnltopo), 2, 0);
    grid->addLayout(supplierRow, 2, 1, 1, 2);

    DBCheckBox1 = new DbCheckBox(pnltopo);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Integração Ativa"));
    DBCheckBox1->bind(console.dsMainTable, QStringLiteral("UTILIZA_INTEGRACAO_NEOGRID"));
    grid->addWidget(DBCheckBox1, 3, 1, 1, 2);
    // Column 2 and the empty row 4 take all the spare room, which keeps rows 0 to 3 packed at the
    // top and the captions beside their boxes.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    setTabOrder(DBEditCaminhoArquivo, DBEditFornecedor);
    setTabOrder(DBEditFornecedor, DBCheckBox1);

    // The enabled products and the history, the company's own queries.
    Q_Produtos = new DbQuery(&connection, this);
    Q_Produtos->setObjectName(QStringLiteral("Q_Produtos"));
    Q_Produtos->setSql(IntegrationStatements::produtos(connection.dialect()));
    // With cached updates, a post or a delete changes only the local rows and their change log.
    // The after-post and after-delete events below are what carry the change to the database;
    // without them it would stay in memory.
    Q_Produtos->setCachedUpdates(true);
    Q_Produtos->setUpdateTable(QLatin1String(HostObjects::EnabledProductTable));
    // This event fills in the key fields of a new row, so code that inserts a product sets only
    // the product and its flag.
    Q_Produtos->setAfterInsert([this](DbQuery &ds) { Q_ProdutosAfterInsert(ds); });
    Q_Produtos->setAfterPost([this](DbQuery &ds) { Q_ProdutosAfterPost(ds); });
    Q_Produtos->setAfterDelete([this](DbQuery &ds) { Q_ProdutosAfterDelete(ds); });
    dsProdutos = new DataSource(this);
    dsProdutos->setDataSet(Q_Produtos);
    q_historico = new DbQuery(&connection, this);
    q_historico->setObjectName(QStringLiteral("q_historico"));
    // The history is only read here: it has no cached updates and no events, and is opened again
    // after a confirmed run.
    q_historico->setSql(IntegrationStatements::historico(connection.dialect()));
    DsHistorico = new DataSource(this);
    DsHistorico->setDataSet(q_historico);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    cxGridDBTV = new DbTableView(this);
    cxGridDBTV->setObjectName(QStringLiteral("cxGridDBTV"));
    cxGridDBTV->bind(dsProdutos, {
        {QStringLiteral("Produto"), QStringLiteral("CODIGO_PRODUTO"), 61},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 562},
        {QStringLiteral("Ativo"), QStringLiteral("INTEGRACAO_ATIVA"), 71, DbTableModel::Presentation::CheckBox, true},
    });
    // No text editor opens in the cells. Qt's standard check box cells toggle without an edit
    // trigger, so this setting does not by itself block the "Ativo" box; applyPermissions does
    // that through the table model.
    cxGridDBTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridDBTV->fitColumns(1); // whole product codes; the description takes the room left
    B_Adiciona = new SpeedButton(QStringLiteral("B_Adiciona"), QStringLiteral("+"), QStringLiteral("Adiciona Produto "), true, this);
    B_Exclui = new SpeedButton(QStringLiteral("B_Exclui"), QStringLiteral("-"), QStringLiteral("Exclui o Produto"), true, this);
    for (SpeedButton *b : {B_Adiciona, B_Exclui})
        b->setFixedSize(28, 25);
    tbProdutos = gridWithButtons(cxGridDBTV, {B_Adiciona, B_Exclui}, PageControl1);
    tbProdutos->setObjectName(QStringLiteral("tbProdutos"));
    PageControl1->addTab(tbProdutos, QStringLiteral("Produtos Habilitados"));

    cxGridDBTableView1 = new DbTableView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->bind(DsHistorico, {
        {QStringLiteral("Data"), QStringLiteral("DATA_INTEGRACAO"), 135},
        {QStringLiteral("Tipo"), QStringLiteral("TIPO_INTEGRACAO"), 81},
        {QStringLiteral("Data Inicial"), QStringLiteral("DATA_INICIAL"), 85},
        {QStringLiteral("Data Final"), QStringLiteral("DATA_FINAL"), 82},
        {QStringLiteral("Arquivos"), QStringLiteral("CAMINHO_ARQUIVOS"), 155},
        {QStringLiteral("Resultado"), QStringLiteral("STATUS_INTEGRACAO"), 63},
        {QStringLiteral("Mensagens"), QStringLiteral("MENSAGEM_INTEGRACAO"), 128}, // plain text: a message may hold "<"
    });
    // A double-click in this grid opens the message box below, so it must not start an editor in
    // the cell as well.
    cxGridDBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both numbers count the columns bound above from 0: 4 is "Arquivos" and
    // kHistoryMessageColumn, 6, is "Mensagens". Moving, adding or removing a column before them
    // means changing these numbers too.
    cxGridDBTableView1->fitColumns(kHistoryMessageColumn, {4}); // the messages take the room left; a long folder elided
    // A run's whole message, however long, in a box: the column shows its start, the tool tip a line.
    connect(cxGridDBTableView1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The message is read from the clicked row's message column, so a double-click on any cell
        // of the row shows it. A run without a message opens no box.
        const QString message = index.sibling(index.row(), kHistoryMessageColumn).data().toString();
        if (!message.isEmpty())
            ScreenSupport::runHandler([&] { ScreenSupport::notices().show(Notices::Kind::Information, message, Notices::Buttons::Ok); });
    });
    bAdicionaIntegracao = new SpeedButton(QStringLiteral("bAdicionaIntegração"), QString(), QStringLiteral("Nova Exportação"), true, this);
    glyphOnly(bAdicionaIntegracao, style()->standardIcon(QStyle::SP_MediaPlay), 25); // a run, not a row to add
    // Overrides the square size glyphOnly has just set, to match the width of the product buttons;
    // the icon keeps its 21 pixels.
    bAdicionaIntegracao->setFixedSize(28, 25);
    // Visibility follows the installation's settings, while applyPermissions decides whether the
    // button is enabled. A manual run needs both.
    bAdicionaIntegracao->setVisible(m_console.settings().manualRun); // the installation runs by hand
    TabSheet2 = gridWithButtons(cxGridDBTableView1, {bAdicionaIntegracao}, PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Histórico"));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(pnltopo);
    auto *pnlClient = new QVBoxLayout;
    pnlClient->setContentsMargins(5, 5, 5, 5);
    pnlClient->addWidget(PageControl1);
    body->addLayout(pnlClient, 1);
    // The cast is unchecked: it holds only while the base class lays its window out with a
    // QVBoxLayout. The body goes in after the layout's first item and takes the spare height.
    static_cast<QVBoxLayout *>(layout())->insertLayout(1, body, 1);

    // Connects a button to one of the handlers below, passing the button as its sender. The
    // handler is called inside runHandler, so a ModuleError or SilentAbort it throws leaves
    // through that function and not straight into Qt's signal delivery. A new button whose handler
    // can throw should be connected the same way.
    auto click = [this](SpeedButton *button, void (TF_IntegracaoNeoGridReridediDetalhe::*handler)(QObject *)) {
        connect(button, &QToolButton::clicked, this, [this, button, handler] { ScreenSupport::runHandler([&] { (this->*handler)(button); }); });
    };
    click(bCaminho, &TF_IntegracaoNeoGridReridediDetalhe::bCaminhoClick);
    click(bFornecedor, &TF_IntegracaoNeoGridReridediDetalhe::bFornecedorClick);
    click(B_Adiciona, &TF_IntegracaoNeoGridReridediDetalhe::B_AdicionaClick);
    click(B_Exclui, &TF_IntegracaoNeoGridReridediDetalhe::B_ExcluiClick);
    click(bAdicionaIntegracao, &TF_IntegracaoNeoGridReridediDetalhe::bAdicionaIntegracaoClick);

    // Of the base's handlers only the show event; no create, activate or close
    // handler and no menu items (their shortcuts do nothing here).
    bindFormShow();
    // Called last, when all controls, bindings and handlers of the screen exist.
    formCreated();
}

TF_IntegracaoNeoGridReridediDetalhe::~TF_IntegracaoNeoGridReridediDetalhe()
{
    // Cleared only if it still points to this screen, so destroying one screen does not drop the
    // pointer to another one.
    if (F_IntegracaoNeoGridReridediDetalhe == this)
        F_IntegracaoNeoGridReridediDetalhe = nullptr;
}

// Returns the console's dataset itself, not a copy of the row. What is read or written through it
// belongs to whichever company is current at that moment, so the console must stay on the same row
// while this screen is open.
DbQuery &TF_IntegracaoNeoGridReridediDetalhe::companyRow() const
{
    return *m_console.MainTable;
}

// Read from the row at each call and not kept. It is a double because the queries' company
// parameter is set with setFloat.
double TF_IntegracaoNeoGridReridediDetalhe::companyCode() const
{
    return companyRow().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

// Reads a list again for the current company. The query is closed first so that open runs it with
// the parameter just set; its SQL must have a parameter named codigo_empresa. If open throws, the
// rows shown before are already gone.
void TF_IntegracaoNeoGridReridediDetalhe::reopen(DbQuery &query)
{
    query.close();
    query.paramByName(QStringLiteral("codigo_empresa")).setFloat(companyCode());
    query.open();
}

// Runs the base's handler, then the permissions, then opens the products before the history; a
// failure of the first list skips the second. Only errors from the lists are kept for
// throwIfNotShown, while one from the two earlier calls leaves this method directly.
void TF_IntegracaoNeoGridReridediDetalhe::FormShow(QObject *Sender)
{
    TCF_DetailGridXE::FormShow(Sender);
    applyPermissions();
    try {
        // Which list could not open, in Portuguese, before the server's text.
        auto open = [this](DbQuery &query, const QString &list) {
            try {
                reopen(query);
            } catch (const ModuleError &e) {
                // Only a ModuleError gets the list's name in front, as in "Não foi possível abrir
                // o histórico de execuções: ..." followed by its own text. Other exceptions reach
                // the outer catch unchanged.
                throw ModuleError(QStringLiteral("Não foi possível abrir %1: %2").arg(list, e.message()));
            }
        };
        open(*Q_Produtos, QStringLiteral("a lista de produtos da empresa"));
        open(*q_historico, QStringLiteral("o histórico de execuções"));
    } catch (...) {
        // Without its lists the screen cannot work: it closes at once (no
        // question about saving: nothing was edited) and the error goes on to
        // the console, which releases it and reads its own list again first.
        m_showFailure = std::current_exception();
        // Queued, because this runs inside the show event: a modal QDialog starts its event loop
        // only after it is shown, and a done() before that would have no loop to end. The explicit
        // QDialog:: calls the base version even if a class in between overrides done.
        QMetaObject::invokeMethod(this, [this] { QDialog::done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    PageControl1->setCurrentWidget(tbProdutos);
}

void TF_IntegracaoNeoGridReridediDetalhe::throwIfNotShown()
{
    // The stored error is emptied before it is thrown, so it is reported once; a second call, or a
    // call after a normal opening, does nothing.
    if (m_showFailure)
        std::rethrow_exception(std::exchange(m_showFailure, nullptr));
}

void TF_IntegracaoNeoGridReridediDetalhe::applyPermissions()
{
    // Both outcomes are set explicitly below, enabled as well as disabled, so running this again
    // after the flags have changed leaves nothing over from the previous state.
    const bool mayUpdate = !NO_Update;
    // What cannot be changed looks so, and says why where the mouse rests.
    const QString why = mayUpdate ? QString() : QStringLiteral("Seu usuário não tem permissão para alterar.");
    for (DbEdit *edit : {DBEditCaminhoArquivo, DBEditFornecedor}) {
        edit->setReadOnly(!mayUpdate);
        QPalette palette = edit->palette();
        const QPalette standard = QApplication::palette(edit);
        // A read-only box takes the window's background colour and an editable one the normal
        // field colour. Both come from the application's palette and not from the box's present
        // one, so the normal colour can be restored.
        palette.setColor(QPalette::Base, standard.color(mayUpdate ? QPalette::Base : QPalette::Window));
        edit->setPalette(palette);
        edit->setToolTip(why);
    }
    // The run button is in this list because a run first saves the row being edited. The list's
    // type is spelled out because the pointers are of different classes, from which the compiler
    // could not deduce a common one.
    for (QWidget *control : std::initializer_list<QWidget *>{DBCheckBox1, bCaminho, bFornecedor, B_Grava, bAdicionaIntegracao})
        control->setEnabled(mayUpdate);
    cxGridDBTV->tableModel()->setReadOnly(!mayUpdate);
    cxGridDBTV->setToolTip(why);
    // Adding and removing have their own flags: a user who may not update can still add products
    // if inserting is allowed.
    B_Adiciona->setEnabled(!NO_Insert);
    B_Exclui->setEnabled(!NO_Delete);
}

void TF_IntegracaoNeoGridReridediDetalhe::bCaminhoClick(QObject *)
{
    DbQuery &row = companyRow();
    // The chosen folder is written into the row, which must be in edit state for that; otherwise
    // the click does nothing and no dialog opens.
    if (!row.isEditing())
        return;
    // The picker starts at the path the box shows at this moment, blanks trimmed, or at the
    // program's own folder when the box is empty. Cancelling the picker leaves the field as it
    // was.
    QString start = DBEditCaminhoArquivo->text().trimmed();
    if (start.isEmpty())
        start = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const std::optional<QString> folder = ScreenSupport::folderPicker().choose(this, start);
    if (folder)
        row.fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO")).setValue(*folder);
}

void TF_IntegracaoNeoGridReridediDetalhe::bFornecedorClick(QObject *Sender)
{
    DBEditFornecedor->setFocus();
    if (!F_PesquisaGlobalXE)
        throw ModuleError(QStringLiteral("A janela de pesquisa não está disponível."));
    const QVariant chosen = F_PesquisaGlobalXE->Open(IntegrationStatements::pesquisaFornecedores(), 1, 2, 1, pgWordSearch, QString());
    // Closing the search without a choice gives an invalid or null value; the supplier then stays
    // unchanged and is not checked again.
    if (!chosen.isValid() || chosen.isNull())
        return;
    companyRow().fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_FORNEC")).setValue(chosen);
    DBEditFornecedorWExit(Sender);
}

// Looks up the supplier's name, then its entity, then whether that entity is active. For code 12
// with the entity text "340", EntidadeAtiva is asked about 340; an answer of 0 shows the notice
// and aborts. A code for which no name is found ends the check after the name has been cleared.
void TF_IntegracaoNeoGridReridediDetalhe::DBEditFornecedorWExit(QObject *)
{
    DbQuery &row = companyRow();
    DbConnection &connection = *row.connection();
    // The code comes from the field and not from the box, so the box's text must have been written
    // to the row before this runs.
    const double code = row.fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_FORNEC")).asFloat();
    const IntegrationStatements::LookUp supplierNameLookUp = IntegrationStatements::nomeFornecedor();
    const std::optional<QString> name = BuscaValor(connection, supplierNameLookUp.table, supplierNameLookUp.column,
                                                   supplierNameLookUp.key, supplierNameLookUp.condition, code);
    DbField &supplierName = row.fieldByName(QStringLiteral("razao_social_fornecedor"));
    // A missing name is written as null, so the label beside the box does not go on showing the
    // previous supplier's name.
    supplierName.setValue(name ? QVariant(*name) : QVariant());
    if (supplierName.asString().isEmpty())
        return;
    const IntegrationStatements::LookUp entityLookUp = IntegrationStatements::entidadeFornecedor();
    const std::optional<QString> entity =
        BuscaValor(connection, entityLookUp.table, entityLookUp.column, entityLookUp.key, entityLookUp.condition, code);
    // A missing entity becomes an empty text, which entityIdOf refuses with its own ModuleError
    // before the active flag is asked for.
    if (EntidadeAtiva(connection, entityIdOf(entity.value_or(QString()), code)) == 0) {
        ScreenSupport::notices().show(Notices::Kind::Error, kInactiveSupplier, Notices::Buttons::Ok);
        // The user has already seen the notice, so the exception carries no text. It is thrown,
        // rather than returning, to stop whatever called the check as well.
        throw SilentAbort();
    }
}

void TF_IntegracaoNeoGridReridediDetalhe::B_AdicionaClick(QObject *)
{
    if (!F_PesquisaGlobalXE)
        throw ModuleError(QStringLiteral("A janela de pesquisa não está disponível."));
    const qint64 company = companyRow().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
    // The company goes to the search as a parameter, since the products offered depend on it.
    const QVariant chosen = F_PesquisaGlobalXE->Open(IntegrationStatements::pesquisaProdutos(), 3, 1, 1, pgWordSearch, QString(),
                                                     {{QStringLiteral("codigo_empresa"), double(company)}});
    if (!chosen.isValid() || chosen.isNull())
        return;
    try {
        // Inside the try because the after-insert event runs within this call and asks the
        // database for a sequence number. If that fails, the row already exists locally and has to
        // be cancelled.
        Q_Produtos->insert(); // its after-insert event gives the row its id and company
        Q_Produtos->fieldByName(QStringLiteral("sequencial_produto")).setValue(chosen);
        Q_Produtos->fieldByName(QStringLiteral("integracao_ativa")).setValue(1);
        Q_Produtos->post(); // its after-post event writes it at once
    } catch (...) {
        Q_Produtos->cancel(); // no half-made row stays behind
        throw;
    }
    // The new row was given only its id, company, product and flag. Reading the list again brings
    // in the code and description columns that the grid shows.
    reopen(*Q_Produtos);
}

void TF_IntegracaoNeoGridReridediDetalhe::B_ExcluiClick(QObject *)
{
    // The query may be closed, not just empty, if an earlier reopen failed; its state is therefore
    // tested first.
    if (!Q_Produtos->isActive() || Q_Produtos->isEmpty())
        return;
    if (ScreenSupport::notices().show(Notices::Kind::Warning, QStringLiteral("Deseja excluir registro?"), Notices::Buttons::YesNo)
        != Notices::Answer::Yes)
        throw SilentAbort();
    Q_Produtos->deleteRecord();
    // The deletion has already been applied here: deleteRecord raises the after-delete event,
    // which runs applyProducts. An error there leaves the method before this line.
    Q_Produtos->commitUpdates();
}

void TF_IntegracaoNeoGridReridediDetalhe::bAdicionaIntegracaoClick(QObject *)
{
    DbQuery &row = companyRow();
    if (row.isEditing()) {
        // The run reads the folder and the supplier as shown: the box being
        // typed in writes its text first (the button takes no focus), and a
        // conversion error stops here, before the run.
        ExecutaOnExit();
        // Saves the row before the dialog opens, then Altera puts it back into edit state so that
        // the user can go on typing. If the save throws, no run starts. A row that is not being
        // edited has nothing to save and skips all three calls.
        Grava();
        Altera();
    }
    TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*row.connection(), this);
    // Has to be set before exec: the dialog shows this code in its question and passes it to the
    // run.
    dialog.vCodigoEmpresa = int(row.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    dialog.exec();
    // "Cancelar" and a refused period set v_confirmar to false, and the history then keeps the
    // rows it had.
    if (dialog.v_confirmar)
        reopen(*q_historico);
}

// Runs inside insert, before the caller sets the product. The id is taken from the database
// sequence at once, so a row cancelled later has still used up a number. The company is the one
// reopen filters by, which is why the new row appears when the list is read again.
void TF_IntegracaoNeoGridReridediDetalhe::Q_ProdutosAfterInsert(DbQuery &DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_PRODUTO_NEOGRID"))
        .setValue(ProximoSequencial(*DataSet.connection(), QLatin1String(HostObjects::EnabledProductSequence)));
    DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(companyCode());
}

void TF_IntegracaoNeoGridReridediDetalhe::Q_ProdutosAfterPost(DbQuery &)
{
    applyProducts();
}

void TF_IntegracaoNeoGridReridediDetalhe::Q_ProdutosAfterDelete(DbQuery &)
{
    applyProducts();
}

// Runs inside the post or delete that raised the event, so an error thrown here travels back to
// the code that made the change.
void TF_IntegracaoNeoGridReridediDetalhe::applyProducts()
{
    try {
        Q_Produtos->applyUpdates(); // outside a transaction: each change commits by itself
    } catch (...) {
        // Without this the refused change would stay in the change log and be sent again with the
        // next product change.
        Q_Produtos->cancelUpdates(); // the list shows what the database holds
        throw;
    }
}
