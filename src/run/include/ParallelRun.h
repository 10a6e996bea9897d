#pragma once

#include "RunObserver.h"

#include <QDate>
#include <QVector>

class DbConnection;
class SellOutRunSteps;

// An automatic run with several database sessions at once: the companies of
// the run in parallel, and within a company its five files in parallel, each
// streamed into its own temporary file on a session of its own (every
// session with the set-up of the shared connection). The outcome is that of
// a sequential run: each company's files are committed in the layouts'
// order; when one fails, the files before it are kept, it and the ones after
// it are discarded (their earlier complete files stay), the history row
// records the first error; one history row per company, in the order of the
// companies; the same bytes in every file.
//
// Threads: run() runs on the shared connection's thread, which
// selects the companies, holds their run locks, commits the files and writes
// the history rows, and is the only one that calls the observer. The workers
// (threads of their own, alive during run() only) each open a
// session of their own, write files into temporary files and hand each over
// under the run's mutex; they never touch the shared connection.
class ParallelRun
{
public:
    /// `connection` is the shared connection (its parameters are copied for
    /// the workers'); `jobs` sessions work at once (at least 1).
    ParallelRun(DbConnection &connection, int jobs);

    void setObserver(RunObserver *observer) { m_observer = observer; }

    /// As TF_IntegracaoNeoGridDataModule::gerar_arquivos for an automatic run.
    /// Throws when the companies cannot be selected.
    QVector<CompanyOutcome> run(int codigo_empresa, const QDate &data_inicial, const QDate &data_final);

    /// As TF_IntegracaoNeoGridDataModule::interrupted.
    bool interrupted() const { return m_interrupted; }

private:
    struct Shared; // the run's companies, each file's result, the guard of both

    /// A worker: takes the next file of the run until none is left.
    void work(Shared &run) const;
    /// Commits each company once its files are done, in the companies' order,
    /// and writes its history row on the shared connection.
    QVector<CompanyOutcome> commitInOrder(Shared &run, SellOutRunSteps &main);

    DbConnection &m_connection;
    int m_jobs;
    RunObserver *m_observer = nullptr;
    bool m_interrupted = false;
};
