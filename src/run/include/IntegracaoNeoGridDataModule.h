#pragma once

#include "RunObserver.h"

#include <QDate>
#include <QObject>
#include <QVector>

#include <memory>

class CompanyFiles;
class DbConnection;
class Notices;
class SellOutRunSteps;

// The generation run, the one way companies' files are made: for one
// company, or every company with enabled products, the five sell-out files
// in the company's folder and one history row per company. Each company's
// files are committed in the layouts' order and its history row written on
// the shared connection, on the calling thread; with one job (the default)
// the files are written there too, one after another, with several jobs by
// workers on sessions of their own meanwhile. The same outcome either way:
// when a file fails, the ones before it stay, it and the ones after it are
// discarded and the history row records the error; the same bytes in every
// file. Lives for one run. Its caller's thread (the user-interface thread or
// the tool's main thread) only; the observer is called on it.
class TF_IntegracaoNeoGridDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TF_IntegracaoNeoGridDataModule(DbConnection &connection, QObject *parent = nullptr);
    ~TF_IntegracaoNeoGridDataModule() override;

    void setObserver(RunObserver *observer) { m_observer = observer; }
    /// Database sessions writing files at once (at least 1).
    void setJobs(int jobs);

    /// Runs the generation for `codigo_empresa` (0: every company with
    /// enabled products) and the period, both dates inclusive; `Automatico`
    /// is recorded in the history rows. A company's failure is recorded in
    /// its history row and the run goes on. Returns each company's outcome.
    /// Throws when the companies cannot be selected.
    QVector<CompanyOutcome> gerar_arquivos(int codigo_empresa, const QDate &data_inicial, const QDate &data_final,
                                           bool Automatico);

    /// True when a stop of the process failed a company of the last run or
    /// kept one from starting; false when it came after the run's last commit.
    bool interrupted() const { return m_interrupted; }

    /// What the report should say of the last run's jobs: fewer sessions
    /// than jobs opened (the server's limit), and so how many wrote; empty
    /// when every job had its session.
    QString jobsNote() const { return m_jobsNote; }

    /// The closing message of a manual run, shown by its caller once the run
    /// is over: the error box listing every failed company, or the success
    /// box when all succeeded.
    static void showClosingMessage(const QVector<CompanyOutcome> &outcomes, Notices &notices);

private:
    struct Committed;
    /// Commits company `c`'s files from `files` in the layouts' order, once
    /// the company may write (its run lock, its folder, no file another
    /// company of the run wrote, its folder's prefix lock); throws what fails it.
    void commitCompany(int c, CompanyFiles &files, Committed &committed, CompanyOutcome &outcome);

    DbConnection &m_connection;
    std::unique_ptr<SellOutRunSteps> m_steps; // the run's queries on the shared connection
    RunObserver *m_observer = nullptr;
    int m_jobs = 1;
    bool m_interrupted = false;
    QString m_jobsNote;
};
