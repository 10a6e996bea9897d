#pragma once

#include "DetailGrid.h"

#include <exception>

class DataSource;
class DbCheckBox;
class DbEdit;
class DbTableView;
class DbText;
class QTabWidget;
class TF_IntegracaoNeoGridReridedi;

// The settings screen of one company: its folder, integration supplier and
// active flag (edited in place in the console's MainTable and saved with
// "&Grava"), its enabled products (written at once, outside any transaction)
// and the history of its runs. Opened by a console's "&Detalhes" through
// AlteraRegistro. User-interface thread only.
class TF_IntegracaoNeoGridReridediDetalhe : public TCF_DetailGridXE
{
    Q_OBJECT
public:
    /// The settings of `console`'s current company; the console outlives the screen.
    explicit TF_IntegracaoNeoGridReridediDetalhe(TF_IntegracaoNeoGridReridedi &console, QWidget *parent = nullptr);
    ~TF_IntegracaoNeoGridReridediDetalhe() override;

    void FormShow(QObject *Sender) override;
    /// After AlteraRegistro: rethrows the error that kept the screen from
    /// opening its lists (it closed at once instead of staying open without them).
    void throwIfNotShown();
    /// Picks the output folder (only while the company row is being edited).
    void bCaminhoClick(QObject *Sender);
    /// Picks the integration supplier with the search dialog, then checks it.
    void bFornecedorClick(QObject *Sender);
    /// The supplier check: its name, and a refusal of an inactive supplier.
    void DBEditFornecedorWExit(QObject *Sender);
    /// Enables a product that the company does not have yet.
    void B_AdicionaClick(QObject *Sender);
    /// Disables the current product after asking.
    void B_ExcluiClick(QObject *Sender);
    /// "Nova Exportação": a manual run for the company through the period dialog.
    void bAdicionaIntegracaoClick(QObject *Sender);

private:
    // The screen's parts, named as its users' tools and the tests find them.
    QWidget *pnltopo;
    DbText *DBText2;
    DbEdit *DBEditCaminhoArquivo;
    SpeedButton *bCaminho;
    DbEdit *DBEditFornecedor;
    SpeedButton *bFornecedor;
    DbText *DBText1;
    DbCheckBox *DBCheckBox1;
    QTabWidget *PageControl1;
    QWidget *tbProdutos;
    QWidget *TabSheet2;
    DbTableView *cxGridDBTV;
    SpeedButton *B_Adiciona;
    SpeedButton *B_Exclui;
    DbTableView *cxGridDBTableView1;
    SpeedButton *bAdicionaIntegracao;
    DbQuery *Q_Produtos;
    DataSource *dsProdutos;
    DbQuery *q_historico;
    DataSource *DsHistorico;

    /// The user's permission flags, read each time the screen opens, decide
    /// what may be changed before anything is typed: without the update
    /// permission the company's settings and the products' flags are
    /// read-only and nothing is saved or run; without the insert (delete)
    /// permission no product is added (removed).
    void applyPermissions();
    void Q_ProdutosAfterInsert(DbQuery &DataSet);
    void Q_ProdutosAfterPost(DbQuery &DataSet);
    void Q_ProdutosAfterDelete(DbQuery &DataSet);
    /// Applies the products' change log at once; a refused change is taken back and the error goes on.
    void applyProducts();
    /// The company row: the console's current row.
    DbQuery &companyRow() const;
    double companyCode() const;
    void reopen(DbQuery &query);

    TF_IntegracaoNeoGridReridedi &m_console;
    std::exception_ptr m_showFailure;
};

/// The settings screen while it is open (null otherwise).
extern TF_IntegracaoNeoGridReridediDetalhe *F_IntegracaoNeoGridReridediDetalhe;
