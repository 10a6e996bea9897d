#pragma once

#include "DbQuery.h"
#include "SellOutFiles.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class DbConnection;
class ExportFile;
class RunObserver;

// The steps of a generation run on one session, with their queries: the
// companies of a run, one file of a company written into its temporary
// file, the history row. The run holds one set on the shared connection and,
// with several jobs, each worker one on its own session. The session's thread only.
class SellOutRunSteps
{
public:
    explicit SellOutRunSteps(DbConnection &connection);
    ~SellOutRunSteps();
    SellOutRunSteps(const SellOutRunSteps &) = delete;
    SellOutRunSteps &operator=(const SellOutRunSteps &) = delete;

    /// Told of each file as it begins (null: nobody).
    void setObserver(RunObserver *observer) { m_observer = observer; }

    struct SelectedCompany
    {
        int code = 0;
        QString storedCode;    // the code as the database holds it
        QString codeProblem;   // why the stored code is no company code; empty when it is one
        QString folder;
        QStringList fileNames; // one per file of SellOutFiles::all()
    };
    /// The paths of a company's files, in the layouts' order.
    static QStringList filePaths(const SelectedCompany &company);
    /// The companies of a run, read at once (the query is closed again).
    QVector<SelectedCompany> selectCompanies(int codigo_empresa, const QDate &data_final);
    /// Writes file `index` (of SellOutFiles::all()) of a company into its
    /// temporary file, not yet committed; throws ModuleError.
    std::unique_ptr<ExportFile> writeFile(int index, const SelectedCompany &company, const QDate &data_inicial,
                                          const QDate &data_final);
    /// Runs the queries of file `index` (of SellOutFiles::all()) for a company
    /// and makes each line as writeFile would, writing nothing; the number of
    /// lines. Throws ModuleError.
    int readFile(int index, const SelectedCompany &company, const QDate &data_inicial, const QDate &data_final);
    /// Appends the company's history row, on a session opened again when the
    /// old one was lost; the database's message (one line) when it could not, else empty.
    QString recordHistory(const QVariant &codigo_empresa, const QString &caminho, const QDate &data_inicial,
                          const QDate &data_final, bool Automatico, const QString &mensagem);
    /// The folder check of a run: throws when the company has no folder, a
    /// relative one or one with control characters.
    static void requireFolder(const QString &folder);
    /// `text` without the ASCII blanks and tabs around it (nothing else).
    static QString asciiTrimmed(const QString &text);
    /// A message on one line (a database's message may span several).
    static QString singleLine(const QString &message);

private:
    /// Closes `query` and binds the run's parameters that it names: the company
    /// as a float, the dates as dates.
    static void bindRunParameters(DbQuery &query, int codigo_empresa, const QDate &data_inicial, const QDate &data_final);
    /// Runs a file's header, detail and trailer queries, handing each line
    /// (the values' text forms joined by ";") to `line`.
    void runFileQueries(int index, int codigo_empresa, const QDate &data_inicial, const QDate &data_final,
                        const std::function<void(const QString &)> &line);
    /// One line per row from the query's current row on.
    void adicionar_linhas(DbQuery &query, const std::function<void(const QString &)> &out, const char *layout, int &lineNumber);
    static void requireNumber(const DbField &field, const QString &line, qsizetype start, int lineNumber, const char *layout);
    void gravar_historico(const QVariant &codigo_empresa, const QString &caminho, const QDate &data_inicial,
                          const QDate &data_final, bool Automatico, const QString &mensagem);
    void Q_historicoAfterInsert(DbQuery &DataSet);
    void Q_historicoAfterPost(DbQuery &DataSet);

    DbConnection &m_connection;
    RunObserver *m_observer = nullptr;
    DbQuery Q_Cabecalho;
    DbQuery Q_CabecalhoMovimento;
    DbQuery Q_Fim;
    DbQuery Q_EmpresaSelecionada;
    DbQuery Q_historico;
    std::array<std::unique_ptr<DbQuery>, SellOutFiles::Count> m_details; // Q_Produto ... Q_Clientes, by the files' order
};
