#pragma once

#include "DbQuery.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <utility>

class DbConnection;
class ExportFile;
class Notices;

// What happened to one company of a run.
struct CompanyOutcome
{
    int codigoEmpresa = 0;
    QString folder;        // integracao_neogrid_caminho as stored
    QStringList files;     // the files written, in order
    QString message;       // empty on success, else "Erro: " and the error
    QString historyError;  // empty when the history row was written, else the database's message
    bool succeeded() const { return message.isEmpty(); }
};

// Follows a run as it goes (progress on a terminal, a dialog).
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void companyStarted(int codigoEmpresa, const QString &folder) { Q_UNUSED(codigoEmpresa); Q_UNUSED(folder); }
    virtual void fileStarted(const QString &path) { Q_UNUSED(path); }
    virtual void companyFinished(const CompanyOutcome &outcome) { Q_UNUSED(outcome); }
};

// A generation run: for one company, or every company with enabled
// products, the five sell-out files in the company's folder and one history
// row per company. Lives for one run; owns the run's queries, all on the
// shared connection. User-interface thread (or the tool's main thread) only.
class TF_IntegracaoNeoGridDataModule : public QObject
{
    Q_OBJECT
public:
    /// `notices` shows the closing message of a manual run (may be null for automatic runs).
    TF_IntegracaoNeoGridDataModule(DbConnection &connection, Notices *notices, QObject *parent = nullptr);
    ~TF_IntegracaoNeoGridDataModule() override;

    void setObserver(RunObserver *observer) { m_observer = observer; }

    /// Runs the generation for `codigo_empresa` (0: every company with
    /// enabled products) and the period, both dates inclusive. A company's
    /// failure is recorded in its history row and the run goes on; a manual
    /// run (`Automatico` false) ends with one message box. Returns each
    /// company's outcome. Throws when the companies cannot be selected.
    QVector<CompanyOutcome> gerar_arquivos(int codigo_empresa, const QDate &data_inicial, const QDate &data_final,
                                           bool Automatico);

    // The run's queries.
    DbQuery Q_Cabecalho;
    DbQuery Q_Fim;
    DbQuery Q_Produto;
    DbQuery Q_EmpresaSelecionada;
    DbQuery Q_CDS;
    DbQuery Q_PosicaoEstoque;
    DbQuery Q_CabecalhoMovimento;
    DbQuery Q_Vendas;
    DbQuery Q_Clientes;
    DbQuery Q_historico;

    /// The closing message of a manual run: the error box listing every
    /// failed company, or the success box when all succeeded.
    static QString closingMessage(const QVector<CompanyOutcome> &outcomes, bool *failed);

    // --- the pieces of a run, for a run that writes several files at once ---------
    /// The five files of a company, in the order a run writes them.
    enum class FileKind { Produtos, Cds, Estoque, Vendas, Clientes };
    static constexpr int FileKindCount = 5;
    struct SelectedCompany
    {
        QVariant code;         // as the database gave it (for the history row)
        int codigoEmpresa = 0;
        QString folder;
        QStringList fileNames; // one per FileKind
    };
    /// The paths of a company's five files, in the layouts' order.
    static QStringList filePaths(const SelectedCompany &company);
    /// The companies of a run, read at once (the query is closed again).
    QVector<SelectedCompany> selectCompanies(int codigo_empresa, const QDate &data_final);
    /// Writes one file of a company into its temporary file, not yet committed; throws ModuleError.
    std::unique_ptr<ExportFile> writeUncommitted(FileKind kind, const SelectedCompany &company, const QDate &data_inicial,
                                                 const QDate &data_final);
    /// Appends the company's history row; the database's message (one line) when it could not, else empty.
    QString recordHistory(const QVariant &codigo_empresa, const QString &caminho, const QDate &data_inicial,
                          const QDate &data_final, bool Automatico, const QString &mensagem);
    /// The folder check of a run: throws when the company has no folder.
    static void requireFolder(const QString &folder);
    /// A message on one line (a database's message may span several).
    static QString singleLine(const QString &message);

private:
    void gerar_arquivo_produtos(int codigo_empresa, const QString &caminho, const QString &arquivo);
    void gerar_arquivo_cds(int codigo_empresa, const QString &caminho, const QString &arquivo);
    void gerar_arquivo_estoque(int codigo_empresa, const QString &caminho, const QString &arquivo,
                               const QDate &data_inicial, const QDate &data_final);
    void gerar_arquivo_vendas(int codigo_empresa, const QString &caminho, const QString &arquivo,
                              const QDate &data_inicial, const QDate &data_final);
    void gerar_arquivo_clientes(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                const QDate &data_inicial, const QDate &data_final);

    /// Closes `query` and binds the run's parameters that it names: the company
    /// as a float, the dates as dates.
    static void bindRunParameters(DbQuery &query, int codigo_empresa, const QDate &data_inicial = QDate(),
                                  const QDate &data_final = QDate());
    /// The header and detail queries of a file, bound to the run's parameters.
    std::pair<DbQuery *, DbQuery *> bindFileQueries(FileKind kind, int codigo_empresa, const QDate &data_inicial,
                                                   const QDate &data_final);
    /// Header, detail and trailer queries into a temporary file, returned uncommitted.
    std::unique_ptr<ExportFile> fillFile(const QString &caminho, const QString &arquivo, DbQuery &header, DbQuery &detail);
    /// fillFile, then the file replaces the earlier one.
    void writeFile(const QString &caminho, const QString &arquivo, DbQuery &header, DbQuery &detail);
    /// One line per row from the query's current row on: the values' text forms joined by ";".
    void adicionar_linhas(DbQuery &query, ExportFile &file);

    void gravar_historico(const QVariant &codigo_empresa, const QString &caminho, const QDate &data_inicial,
                          const QDate &data_final, bool Automatico, const QString &mensagem);
    void Q_historicoAfterInsert(DbQuery &DataSet);
    void Q_historicoAfterPost(DbQuery &DataSet);

    DbConnection &m_connection;
    Notices *m_notices;
    RunObserver *m_observer = nullptr;
    QStringList m_filesOfCompany;
};
