#include "CompanyFiles.h"

#include "CompanyRunLock.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "GlobalLibrary.h"
#include "ModuleError.h"
#include "RunStop.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

CompanyFiles::CompanyFiles(DbConnection &connection, const QVector<SellOutRunSteps::SelectedCompany> &companies)
    : m_companies(companies)
    , m_connection(connection)
    , m_locks(size_t(companies.size()))
    , m_refusals(size_t(companies.size()))
{
}

CompanyFiles::~CompanyFiles() = default;

void CompanyFiles::lock(int company)
{
    std::optional<QString> &refusal = m_refusals[size_t(company)];
    if (refusal)
        return;
    const SellOutRunSteps::SelectedCompany &selected = m_companies.at(company);
    refusal = selected.codeProblem;
    if (!refusal->isEmpty())
        return;
    try {
        m_locks[size_t(company)] = std::make_unique<CompanyRunLock>(m_connection, selected.code);
    } catch (const ModuleError &e) {
        refusal = e.message();
    }
}

void CompanyFiles::lockAll()
{
    for (int c = 0; c < m_companies.size(); ++c)
        lock(c);
}

QString CompanyFiles::refusal(int company)
{
    lock(company);
    return *m_refusals[size_t(company)];
}

CompanyRunLock &CompanyFiles::runLock(int company)
{
    return *m_locks[size_t(company)];
}

void CompanyFiles::releaseRunLock(int company)
{
    m_locks[size_t(company)].reset();
}

FilesWrittenWhenTaken::FilesWrittenWhenTaken(DbConnection &connection, SellOutRunSteps &steps,
                                             const QVector<SellOutRunSteps::SelectedCompany> &companies, QDate from, QDate to)
    : CompanyFiles(connection, companies)
    , m_steps(steps)
    , m_from(from)
    , m_to(to)
{
}

bool FilesWrittenWhenTaken::begun(int)
{
    return false; // nothing is written before the company starts
}

std::unique_ptr<ExportFile> FilesWrittenWhenTaken::take(int company, int index)
{
    return m_steps.writeFile(index, m_companies.at(company), m_from, m_to);
}

void FilesWrittenWhenTaken::release(int)
{
}

namespace {

// What became of one file of one company.
struct FileResult
{
    std::unique_ptr<ExportFile> file; // complete, not yet committed
    QString error;                    // the reason it failed
    bool done = false;
    bool notStarted = false;          // left by a stop of the run before it began
};

} // namespace

struct FilesWrittenByWorkers::Shared
{
    DbConnection prototype; // the shared connection's parameters, copied on the committer's thread
    const QVector<SellOutRunSteps::SelectedCompany> &companies;
    QDate from;
    QDate to;
    QThread *committer = nullptr;
    // How many companies the workers may write ahead of the one being
    // committed: each complete file holds its temporary file open until its commit.
    int lookAhead = 1;
    // One task per file, companies in order, each company's files in the layouts' order.
    std::vector<std::vector<FileResult>> results;
    // A company refused before the run or released by the committer
    // (guarded by the mutex): it begins no other file, and a file of it that
    // ends meanwhile is discarded.
    std::vector<bool> closed;
    // The first of a company's files that failed (Count: none): the ones
    // after it are not written, the ones before it are, as with one job.
    std::vector<std::atomic<int>> failedFrom;
    std::atomic<int> next{0};
    std::atomic<int> committing{0}; // the first company not yet released by the committer
    std::atomic<bool> quit{false};
    int tasks = 0;
    // Workers still taking files, those whose session opened, and the
    // server's refusal of the others' (guarded by the mutex).
    int alive = 0;
    std::atomic<int> opened{0};
    QString refusal;
    // Guards `done` and `file` of every result, and `closed`.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> workers;

    Shared(DbConnection &connection, const QVector<SellOutRunSteps::SelectedCompany> &companies, QDate from, QDate to, int jobs)
        : companies(companies)
        , from(from)
        , to(to)
        , committer(QThread::currentThread())
        , lookAhead(std::max(1, jobs))
        , results(size_t(companies.size()))
        , closed(size_t(companies.size()))
        , failedFrom(size_t(companies.size()))
        , tasks(int(companies.size()) * SellOutFiles::Count)
    {
        prototype.copyParametersFrom(connection);
        for (auto &company : results)
            company.resize(SellOutFiles::Count);
        for (auto &failed : failedFrom)
            failed = SellOutFiles::Count;
    }

    void noteFailure(int company, int file)
    {
        int first = failedFrom[size_t(company)];
        while (file < first && !failedFrom[size_t(company)].compare_exchange_weak(first, file)) {
        }
    }

    // Until the committer is near `company` (or the run stops or ends).
    void waitForTurn(int company)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (company >= committing + lookAhead && !quit && !RunStop::requested())
            changed.wait_for(lock, std::chrono::milliseconds(100)); // a stop comes without a notification
    }
};

FilesWrittenByWorkers::FilesWrittenByWorkers(DbConnection &shared, SellOutRunSteps &sharedSteps, int jobs,
                                             const QVector<SellOutRunSteps::SelectedCompany> &companies, QDate from, QDate to)
    : CompanyFiles(shared, companies)
    , m_shared(std::make_unique<Shared>(shared, companies, from, to, jobs))
    , m_sharedSteps(sharedSteps)
{
    lockAll();
    for (int c = 0; c < companies.size(); ++c)
        m_shared->closed[size_t(c)] = !refusal(c).isEmpty();
    try {
        for (int i = 0; i < std::min(jobs, std::max(1, m_shared->tasks)); ++i) {
            {
                const std::lock_guard<std::mutex> lock(m_shared->mutex);
                ++m_shared->alive;
            }
            m_shared->workers.emplace_back([this] { work(); });
        }
    } catch (...) {
        stopWorkers(); // a thread the system refused: those started go before the error does
        throw;
    }
}

FilesWrittenByWorkers::~FilesWrittenByWorkers()
{
    stopWorkers();
}

void FilesWrittenByWorkers::stopWorkers()
{
    m_shared->next = m_shared->tasks; // no worker begins another file
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->quit = true;
    }
    m_shared->changed.notify_all();
    for (std::thread &w : m_shared->workers)
        w.join();
    m_shared->workers.clear();
}

void FilesWrittenByWorkers::work()
{
    Shared &run = *m_shared;
    // A session of its own, prepared as the shared connection's sessions are.
    DbConnection connection;
    connection.copyParametersFrom(run.prototype);
    connection.setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
    try {
        connection.open();
        ++run.opened;
    } catch (const std::exception &e) {
        // No session for this worker (the server's limit of sessions): its
        // files are left to the others, or to the committer.
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            if (run.refusal.isEmpty())
                run.refusal = QString::fromUtf8(e.what());
            --run.alive;
        }
        run.changed.notify_all();
        return;
    }
    std::unique_ptr<SellOutRunSteps> steps;
    for (int task = run.next++; task < run.tasks; task = run.next++) {
        const int c = task / SellOutFiles::Count;
        const int k = task % SellOutFiles::Count;
        run.waitForTurn(c);
        bool closed = false;
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            closed = run.closed[size_t(c)];
        }
        FileResult result;
        if (RunStop::requested()) {
            result.error = RunStop::message();
            result.notStarted = true;
        } else if (!closed && !run.quit && k < run.failedFrom[size_t(c)]) {
            // Whatever a file throws fails its company, never the process.
            try {
                if (!steps)
                    steps = std::make_unique<SellOutRunSteps>(connection);
                result.file = steps->writeFile(k, run.companies.at(c), run.from, run.to);
            } catch (...) {
                result.error = failureText(std::current_exception()); // the committer says whether a stop caused it
            }
            if (!result.file)
                run.noteFailure(c, k);
        }
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            FileResult &slot = run.results[size_t(c)][size_t(k)];
            // The file of a company released meanwhile is discarded here, on its own thread.
            if (!result.file || !run.closed[size_t(c)]) {
                if (result.file)
                    result.file->moveToThread(run.committer);
                slot = std::move(result);
            }
            slot.done = true;
        }
        run.changed.notify_all();
    }
    steps.reset();
    connection.close();
    {
        const std::lock_guard<std::mutex> lock(run.mutex);
        --run.alive;
    }
    run.changed.notify_all();
}

int FilesWrittenByWorkers::sessionsOpened() const
{
    return m_shared->opened;
}

QString FilesWrittenByWorkers::sessionRefusal() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->refusal;
}

// Until every file of `company` is done, or no worker is left to do the
// rest (those the committer writes itself when it takes them).
void FilesWrittenByWorkers::waitForCompany(int company)
{
    std::vector<FileResult> &files = m_shared->results[size_t(company)];
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->changed.wait(lock, [this, &files] {
        return m_shared->alive == 0 || std::all_of(files.begin(), files.end(), [](const FileResult &r) { return r.done; });
    });
}

bool FilesWrittenByWorkers::begun(int company)
{
    waitForCompany(company);
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    const std::vector<FileResult> &files = m_shared->results[size_t(company)];
    return !std::all_of(files.begin(), files.end(), [](const FileResult &r) { return !r.done || r.notStarted; });
}

std::unique_ptr<ExportFile> FilesWrittenByWorkers::take(int company, int index)
{
    FileResult &result = m_shared->results[size_t(company)][size_t(index)];
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        m_shared->changed.wait(lock, [this, &result] { return result.done || m_shared->alive == 0; });
        done = result.done;
    }
    if (!done) {
        // No worker has a session: the shared one writes it, as with one job.
        if (index >= m_shared->failedFrom[size_t(company)])
            throw ModuleError(QStringLiteral("O arquivo não foi gravado."));
        try {
            return m_sharedSteps.writeFile(index, m_shared->companies.at(company), m_shared->from, m_shared->to);
        } catch (...) {
            m_shared->noteFailure(company, index);
            throw;
        }
    }
    if (!result.file)
        throw ModuleError(result.error.isEmpty() ? QStringLiteral("O arquivo não foi gravado.") : result.error);
    return std::move(result.file);
}

void FilesWrittenByWorkers::release(int company)
{
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->closed[size_t(company)] = true;
    }
    waitForCompany(company);
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (FileResult &result : m_shared->results[size_t(company)])
            result.file.reset(); // what was not committed goes, its temporary file with it
        m_shared->committing = std::max(m_shared->committing.load(), company + 1);
    }
    m_shared->changed.notify_all(); // the workers may go one company further
}
