/*
 * Lists the companies in a read-only grid and opens the detail screen on the current row. The rows
 * flow from MainTable through dsMainTable to cxGridDBTV; the list is read when the window is
 * shown, on btnLocaliza, and again after each visit to the detail screen. Button clicks run inside
 * ScreenSupport::runHandler.
 */
#include "IntegracaoNeoGridReridedi.h"

#include "DataSource.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTableView.h"
#include "HostObjects.h"
#include "IntegracaoNeoGridReridediDetalhe.h"
#include "IntegrationStatements.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"

#include <QScopeGuard>
#include <QVBoxLayout>

// The console built last; a newer one takes the pointer over while older ones may still be open.
TF_IntegracaoNeoGridReridedi *F_IntegracaoNeoGridReridedi = nullptr;

TF_IntegracaoNeoGridReridedi::TF_IntegracaoNeoGridReridedi(DbConnection &connection, const DeploymentSettings &settings,
                                                           QWidget *parent)
    : TCF_EntryGridXE(connection, parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridReridedi"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Reridedi"));
    for (SpeedButton *hidden : {btnNovo, btnExclui, btnFiltro, btnImprime})
        hidden->hide();
    btnAltera->setText(QStringLiteral("&Detalhes"));
    connect(btnAltera, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { btnAlteraClick(btnAltera); }); });
    connect(btnLocaliza, &QToolButton::clicked, this,
            [this] { ScreenSupport::runHandler([this] { btnLocalizaClick(btnLocaliza); }); });

    MainTable->setSql(IntegrationStatements::empresas(connection.dialect()));
    MainTable->setCachedUpdates(true);
    MainTable->setUpdateTable(QLatin1String(HostObjects::CompanyTable));
    MainTable->setKeyFields({QStringLiteral("CODIGO_EMPRESA")});
    MainTable->setCheckRequired(false);
    dsMainTable->setDataSet(MainTable);

    cxGridDBTV = new DbTableView(this);
    cxGridDBTV->setObjectName(QStringLiteral("cxGridDBTV"));
    cxGridDBTV->bind(dsMainTable, {
        {QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA"), 60},
        {QStringLiteral("Razão Social"), QStringLiteral("RAZAO_SOCIAL"), 749},
        {QStringLiteral("Ativo"), QStringLiteral("UTILIZA_INTEGRACAO_NEOGRID"), 41, DbTableModel::Presentation::CheckBox},
    });
    // Without edit triggers a double-click opens no cell editor and is free to open the detail
    // screen.
    cxGridDBTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridDBTV->fitColumns(1); // the name takes the room left: every column in the window
    connect(cxGridDBTV, &QAbstractItemView::doubleClicked, this, [this] { cxGridDBTVCellDblClick(); });
    // The cast is unchecked: the base form's layout must be a QVBoxLayout. The grid goes in at
    // index 1 and its stretch of 1 gives it the spare height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, cxGridDBTV, 1);

    OnShow = [this](QObject *sender) { FormShow(sender); };
    F_IntegracaoNeoGridReridedi = this;
    // Comes last, when the query, the grid and OnShow are in place.
    formCreated();
}

TF_IntegracaoNeoGridReridedi::~TF_IntegracaoNeoGridReridedi()
{
    // With consoles A and then B built, the pointer holds B; closing A must leave it there.
    if (F_IntegracaoNeoGridReridedi == this)
        F_IntegracaoNeoGridReridedi = nullptr;
}

void TF_IntegracaoNeoGridReridedi::FormShow(QObject *)
{
    // Closing before opening runs the query afresh, so a console shown again does not keep its old
    // rows.
    MainTable->close();
    MainTable->open();
}

void TF_IntegracaoNeoGridReridedi::MainTableAfterOpen(DbQuery &DataSet)
{
    TCF_EntryGridXE::MainTableAfterOpen(DataSet);
    // The same key field as setKeyFields() gets in the constructor; change the two together.
    SetFlagKey(DataSet, {QStringLiteral("CODIGO_EMPRESA")});
    SetFlagField(DataSet, {QStringLiteral("razao_social_fornecedor"), QStringLiteral("descricao_empresa")}, {});
}

void TF_IntegracaoNeoGridReridedi::btnAlteraClick(QObject *)
{
    // This console's row, also when another console was shown since.
    auto *screen = new TF_IntegracaoNeoGridReridediDetalhe(*this);
    F_IntegracaoNeoGridReridediDetalhe = screen;
    // Set up before AlteraRegistro() so that it runs on a normal return and on a throw alike. The
    // reload needs its own runHandler: an exception leaving a scope guard's destructor would end
    // the process.
    const auto release = qScopeGuard([this, screen] {
        screen->deleteLater(); // once the pending window messages are handled
        ScreenSupport::runHandler([this] { btnLocalizaClick(btnLocaliza); });
    });
    screen->AlteraRegistro(*MainTable);
    screen->throwIfNotShown(); // the error box comes after the release and the new list
}

void TF_IntegracaoNeoGridReridedi::btnLocalizaClick(QObject *)
{
    MainTable->close();
    MainTable->open();
}

void TF_IntegracaoNeoGridReridedi::cxGridDBTVCellDblClick()
{
    // Going through the button rather than calling btnAlteraClick() keeps the runHandler of the
    // constructor's connection around the work.
    btnAltera->click(); // a disabled button (no companies) does nothing
}
