#include "CompanyFiles.h"

#include "DbConnection.h"
#include "ExportFile.h"
#include "GlobalLibrary.h"
#include "ModuleError.h"
#include "RunStop.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

FilesWrittenWhenTaken::FilesWrittenWhenTaken(SellOutRunSteps &steps, const QVector<SellOutRunSteps::SelectedCompany> &companies,
                                             QDate from, QDate to)
    : m_steps(steps)
    , m_companies(companies)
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
    DbConnection &connection;
    const QVector<SellOutRunSteps::SelectedCompany> &companies;
    QDate from;
    QDate to;
    QThread *committer = nullptr;
    // One task per file, companies in order, each company's files in the layouts' order.
    std::vector<std::vector<FileResult>> results;
    // A company refused, failed or released begins no other file; one
    // released keeps none that ends after that.
    std::vector<std::atomic<bool>> closed;
    std::vector<bool> released; // guarded by the mutex
    std::atomic<int> next{0};
    int tasks = 0;
    // Guards `done` and `file` of every result.
    std::mutex mutex;
    std::condition_variable doneChanged;
    std::vector<std::thread> workers;

    Shared(DbConnection &connection, const QVector<SellOutRunSteps::SelectedCompany> &companies, QDate from, QDate to)
        : connection(connection)
        , companies(companies)
        , from(from)
        , to(to)
        , committer(QThread::currentThread())
        , results(size_t(companies.size()))
        , closed(size_t(companies.size()))
        , released(size_t(companies.size()))
        , tasks(int(companies.size()) * SellOutFiles::Count)
    {
        for (auto &company : results)
            company.resize(SellOutFiles::Count);
    }
};

FilesWrittenByWorkers::FilesWrittenByWorkers(DbConnection &shared, int jobs, const QVector<SellOutRunSteps::SelectedCompany> &companies,
                                             QDate from, QDate to, const std::vector<bool> &skipped)
    : m_shared(std::make_unique<Shared>(shared, companies, from, to))
{
    for (size_t c = 0; c < skipped.size() && c < m_shared->closed.size(); ++c)
        m_shared->closed[c] = skipped[c];
    for (int i = 0; i < std::min(jobs, std::max(1, m_shared->tasks)); ++i)
        m_shared->workers.emplace_back([this] { work(); });
}

FilesWrittenByWorkers::~FilesWrittenByWorkers()
{
    m_shared->next = m_shared->tasks; // no worker begins another file
    for (std::thread &w : m_shared->workers)
        w.join();
}

void FilesWrittenByWorkers::work()
{
    Shared &run = *m_shared;
    // A session of its own, prepared as the shared connection's sessions are.
    DbConnection connection;
    connection.copyParametersFrom(run.connection);
    connection.setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
    std::unique_ptr<SellOutRunSteps> steps;
    for (int task = run.next++; task < run.tasks; task = run.next++) {
        const int c = task / SellOutFiles::Count;
        const int k = task % SellOutFiles::Count;
        FileResult result;
        if (RunStop::requested()) {
            result.error = RunStop::message();
            result.notStarted = true;
        } else if (!run.closed[size_t(c)]) {
            // Whatever a file throws fails its company, never the process.
            try {
                if (!steps)
                    steps = std::make_unique<SellOutRunSteps>(connection);
                result.file = steps->writeFile(k, run.companies.at(c), run.from, run.to);
            } catch (const ModuleError &e) {
                result.error = RunStop::failureText(e);
            } catch (const std::exception &e) {
                result.error = QString::fromUtf8(e.what());
            } catch (...) {
                result.error = QStringLiteral("Erro desconhecido ao gravar o arquivo.");
            }
            if (!result.file)
                run.closed[size_t(c)] = true; // a company with a failed file keeps none after it
        }
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            FileResult &slot = run.results[size_t(c)][size_t(k)];
            // The file of a company released meanwhile is discarded here, on its own thread.
            if (!result.file || !run.released[size_t(c)]) {
                if (result.file)
                    result.file->moveToThread(run.committer);
                slot = std::move(result);
            }
            slot.done = true;
        }
        run.doneChanged.notify_all();
    }
    steps.reset();
    connection.close();
}

void FilesWrittenByWorkers::waitForCompany(int company)
{
    std::vector<FileResult> &files = m_shared->results[size_t(company)];
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->doneChanged.wait(lock, [&files] {
        return std::all_of(files.begin(), files.end(), [](const FileResult &r) { return r.done; });
    });
}

bool FilesWrittenByWorkers::begun(int company)
{
    waitForCompany(company);
    const std::vector<FileResult> &files = m_shared->results[size_t(company)];
    return !std::all_of(files.begin(), files.end(), [](const FileResult &r) { return r.notStarted; });
}

std::unique_ptr<ExportFile> FilesWrittenByWorkers::take(int company, int index)
{
    FileResult &result = m_shared->results[size_t(company)][size_t(index)];
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        m_shared->doneChanged.wait(lock, [&result] { return result.done; });
    }
    if (!result.file)
        throw ModuleError(result.error.isEmpty() ? QStringLiteral("O arquivo não foi gravado.") : result.error);
    return std::move(result.file);
}

void FilesWrittenByWorkers::release(int company)
{
    m_shared->closed[size_t(company)] = true;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->released[size_t(company)] = true;
    }
    waitForCompany(company);
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    for (FileResult &result : m_shared->results[size_t(company)])
        result.file.reset(); // what was not committed goes, its temporary file with it
}
