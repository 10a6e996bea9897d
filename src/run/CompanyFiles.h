#pragma once

#include "SellOutRunSteps.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

class CompanyRunLock;
class DbConnection;
class ExportFile;

// Where a run's committer takes each company's files from, complete and
// not yet committed, in the layouts' order: written there and then on the
// shared session (one job), or by workers on sessions of their own while the
// committer goes through the companies (several jobs). It also holds each
// company's run lock on the shared connection, taken when the company is
// reached (one job) or for every company before any file is written (the
// workers write ahead of the commits), and given back once the company's
// history row is written. The committer's thread calls these, one company
// after another in the run's order.
class CompanyFiles
{
public:
    CompanyFiles(DbConnection &connection, const QVector<SellOutRunSteps::SelectedCompany> &companies);
    virtual ~CompanyFiles();

    /// Why the company writes nothing (its stored code is no company code,
    /// or another run holds it), or empty when it may: its run lock is then
    /// held. Takes the lock when it was not tried yet.
    QString refusal(int company);
    /// The company's run lock, held since refusal() answered empty.
    CompanyRunLock &runLock(int company);
    /// Gives back the company's run lock (once its history row is written).
    void releaseRunLock(int company);
    const SellOutRunSteps::SelectedCompany &company(int c) const { return m_companies.at(c); }

    /// False when a stop of the process came before any of the company's
    /// files began: the company does not start.
    virtual bool begun(int company) = 0;
    /// The company's file `index`; throws ModuleError when it failed.
    virtual std::unique_ptr<ExportFile> take(int company, int index) = 0;
    /// The company is over (committed or failed): what was not taken is discarded.
    virtual void release(int company) = 0;

protected:
    /// Tries every company's run lock now, in the run's order.
    void lockAll();

    const QVector<SellOutRunSteps::SelectedCompany> &m_companies;

private:
    void lock(int company);

    DbConnection &m_connection;
    std::vector<std::unique_ptr<CompanyRunLock>> m_locks;
    std::vector<std::optional<QString>> m_refusals; // none until the company's lock was tried
};

/// One job: each file written when taken, on the run's own steps.
class FilesWrittenWhenTaken : public CompanyFiles
{
public:
    FilesWrittenWhenTaken(DbConnection &connection, SellOutRunSteps &steps, const QVector<SellOutRunSteps::SelectedCompany> &companies,
                          QDate from, QDate to);
    bool begun(int company) override;
    std::unique_ptr<ExportFile> take(int company, int index) override;
    void release(int company) override;

private:
    SellOutRunSteps &m_steps;
    const QDate m_from;
    const QDate m_to;
};

/// Several jobs: worker threads, each with a session of its own prepared as
/// the shared connection's are, write every file of the run, companies in
/// order, into temporary files, no more than `jobs` companies ahead of the
/// one being committed; the committer waits for each file it takes. When a
/// file fails, its company's later files are not written, the earlier ones
/// are, as with one job. The workers never touch the shared connection; they
/// are joined when this goes (those still writing finish their file first,
/// none begins another). A worker whose session the server refuses (fewer
/// free sessions than jobs) takes no file and leaves them to the others;
/// when none has a session, the committer writes each file it takes on the
/// shared session, as with one job.
class FilesWrittenByWorkers : public CompanyFiles
{
public:
    /// Takes every company's run lock first: a refused company writes nothing.
    FilesWrittenByWorkers(DbConnection &shared, SellOutRunSteps &sharedSteps, int jobs,
                          const QVector<SellOutRunSteps::SelectedCompany> &companies, QDate from, QDate to);
    ~FilesWrittenByWorkers() override;
    bool begun(int company) override;
    std::unique_ptr<ExportFile> take(int company, int index) override;
    void release(int company) override;
    /// How many workers had a session of their own, and why the others had none.
    int sessionsOpened() const;
    QString sessionRefusal() const;

private:
    struct Shared;
    void work();
    /// Lets no worker begin another file and joins them.
    void stopWorkers();
    /// Waits until every file of `company` is done.
    void waitForCompany(int company);

    std::unique_ptr<Shared> m_shared;
    SellOutRunSteps &m_sharedSteps;
};
