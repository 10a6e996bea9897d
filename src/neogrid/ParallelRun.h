#pragma once

#include "IntegracaoNeoGridDataModule.h"

class DbConnection;

// An automatic run with several database sessions at once: the companies of
// the run in parallel, and within a company its five files in parallel, each
// streamed into its own temporary file on a session of its own (every
// session with the set-up of the shared connection). The outcome is that of
// a sequential run: each company's files are committed in the layouts'
// order; when one fails, the files before it are kept, it and the ones after
// it are discarded (their earlier complete files stay), the history row
// records the first error; one history row per company, in the order of the
// companies; the same bytes in every file.
class ParallelRun
{
public:
    /// `connection` is the shared connection (its parameters are copied for
    /// the workers'); `jobs` sessions work at once (at least 1).
    ParallelRun(DbConnection &connection, int jobs);

    void setObserver(RunObserver *observer) { m_observer = observer; }

    /// As TF_IntegracaoNeoGridDataModule::gerar_arquivos for an automatic run.
    /// Throws when the companies cannot be selected.
    QVector<CompanyOutcome> gerar_arquivos(int codigo_empresa, const QDate &data_inicial, const QDate &data_final);

private:
    DbConnection &m_connection;
    int m_jobs;
    RunObserver *m_observer = nullptr;
};
