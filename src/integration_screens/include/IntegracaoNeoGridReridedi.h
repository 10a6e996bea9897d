#pragma once

#include "DeploymentSettings.h"
#include "EntryGrid.h"

class DbTableView;

// The console "Console Integração NeoGrid - Reridedi": every company of the
// ERP with its integration flag; "&Detalhes" (or a double-click) opens the
// settings screen of the current company, which edits that row of MainTable
// in place. User-interface thread only.
class TF_IntegracaoNeoGridReridedi : public TCF_EntryGridXE
{
    Q_OBJECT
public:
    /// A console on the shared connection, for the installation's
    /// `settings`; becomes F_IntegracaoNeoGridReridedi.
    TF_IntegracaoNeoGridReridedi(DbConnection &connection, const DeploymentSettings &settings, QWidget *parent = nullptr);
    ~TF_IntegracaoNeoGridReridedi() override;

    const DeploymentSettings &settings() const { return m_settings; }

    /// Reads the list anew on every show.
    void FormShow(QObject *Sender);
    /// The list screen's button states, then the key and the flags of the looked-up columns.
    void MainTableAfterOpen(DbQuery &DataSet) override;
    /// "&Detalhes": the settings screen of the current company, then the list read anew.
    void btnAlteraClick(QObject *Sender);
    /// "&Localiza": the list read anew, the first company current.
    void btnLocalizaClick(QObject *Sender);
    /// A double-click on a company clicks "&Detalhes".
    void cxGridDBTVCellDblClick();

private:
    const DeploymentSettings m_settings;
    DbTableView *cxGridDBTV; // the list, named as its users' tools and the tests find it
};

/// The console shown last (null once it is gone).
extern TF_IntegracaoNeoGridReridedi *F_IntegracaoNeoGridReridedi;
