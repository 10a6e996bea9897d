#pragma once

#include "DbQuery.h"
#include "RunObserver.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <utility>

class DbConnection;
class ExportFile;

// The steps a generation run is made of, with the run's queries on one
// connection: the companies of a run, one file of a company written into
// its temporary file, the history row, the folder check. The sequential
// run (TF_IntegracaoNeoGridDataModule) is built on them, and the parallel
// run uses one set per session. The connection's thread only.
class SellOutRunSteps
{
public:
    explicit SellOutRunSteps(DbConnection &connection);
    virtual ~SellOutRunSteps();
    SellOutRunSteps(const SellOutRunSteps &) = delete;
    SellOutRunSteps &operator=(const SellOutRunSteps &) = delete;

    void setObserver(RunObserver *observer) { m_observer = observer; }

    /// The five files of a company, in the order a run writes them.
    enum class FileKind { Products, Sites, Stock, SellOut, PointsOfSale }; // CADPROD, CADSITE, POSESTQ, SELLOUT, PDVS
    static constexpr int FileKindCount = 5;
    struct SelectedCompany
    {
        int code = 0;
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
    /// Appends the company's history row, on a session opened again when the
    /// old one was lost; the database's message (one line) when it could not, else empty.
    QString recordHistory(const QVariant &codigo_empresa, const QString &caminho, const QDate &data_inicial,
                          const QDate &data_final, bool Automatico, const QString &mensagem);
    /// The folder check of a run: throws when the company has no folder or a relative one.
    static void requireFolder(const QString &folder);
    /// A message on one line (a database's message may span several).
    static QString singleLine(const QString &message);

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

protected:
    /// Closes `query` and binds the run's parameters that it names: the company
    /// as a float, the dates as dates.
    static void bindRunParameters(DbQuery &query, int codigo_empresa, const QDate &data_inicial = QDate(),
                                  const QDate &data_final = QDate());
    /// The header and detail queries of a file, bound to the run's parameters.
    std::pair<DbQuery *, DbQuery *> bindFileQueries(FileKind kind, int codigo_empresa, const QDate &data_inicial,
                                                   const QDate &data_final);
    /// Header, detail and trailer queries into a temporary file, returned uncommitted.
    std::unique_ptr<ExportFile> fillFile(const QString &caminho, const QString &arquivo, DbQuery &header, DbQuery &detail);
    /// One line per row from the query's current row on: the values' text forms joined by ";".
    void adicionar_linhas(DbQuery &query, ExportFile &file);

    void gravar_historico(const QVariant &codigo_empresa, const QString &caminho, const QDate &data_inicial,
                          const QDate &data_final, bool Automatico, const QString &mensagem);
    void Q_historicoAfterInsert(DbQuery &DataSet);
    void Q_historicoAfterPost(DbQuery &DataSet);

    DbConnection &m_connection;
    RunObserver *m_observer = nullptr;
};
