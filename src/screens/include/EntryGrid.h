#pragma once

#include "GlobalForm.h"

class DataSource;
class DbConnection;
class DbQuery;

// The list screen: a window over one main query with a fixed row of buttons
// whose enabled state follows the query (HabilitaBotoes after each opening,
// post and delete). A derived screen supplies the query's text, the grid,
// the click actions of the buttons it uses, and hides the others.
class TCF_EntryGridXE : public TCF_Global_FormXE
{
    Q_OBJECT
public:
    /// `connection` is the shared connection on which MainTable and qryEmpresa run.
    explicit TCF_EntryGridXE(DbConnection &connection, QWidget *parent = nullptr);

    void FormCreate(QObject *Sender);
    virtual void MainTableAfterOpen(DbQuery &DataSet);
    virtual void MainTableAfterPost(DbQuery &DataSet);
    virtual void MainTableAfterDelete(DbQuery &DataSet);
    /// Brings the buttons and their menu items in step with MainTable.
    void HabilitaBotoes();
    void btnSairClick(QObject *Sender);

    bool notInsert = false;
    bool notUpdate = false;
    bool notDelete = false;

    SpeedButton *btnNovo;
    SpeedButton *btnAltera;
    SpeedButton *btnExclui;
    QWidget *Template_Separator2;
    SpeedButton *btnLocaliza;
    SpeedButton *btnPesquisa;
    SpeedButton *btnFiltro;
    SpeedButton *btnImprime;
    QWidget *Template_Separator3;
    SpeedButton *btnSair;
    SpeedButton *cxButton1;
    DbQuery *MainTable;
    DataSource *dsMainTable;
    DbQuery *qryEmpresa;
    DataSource *dsEmpresa;
    QMenu *Main_PopupMenu;
    QAction *Novo1;
    QAction *Altera1;
    QAction *Exclui1;
    QAction *Localizar;
    QAction *LimparFiltro;
    QAction *Imprime1;
    QAction *Sair1;
};
