#include "ParallelRun.h"

#include "CompanyRunLock.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "FolderPrefixLock.h"
#include "GlobalLibrary.h"
#include "ModuleError.h"
#include "RunFiles.h"
#include "RunStop.h"
#include "SellOutRunSteps.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Kind = SellOutRunSteps::FileKind;
constexpr int kKinds = SellOutRunSteps::FileKindCount;

// What became of one file of one company.
struct FileResult
{
    std::unique_ptr<ExportFile> file; // complete, not yet committed
    QString error;                    // the reason it failed
    bool done = false;
    bool notStarted = false;          // left by a stop of the run before it began
};

} // namespace

struct ParallelRun::Shared
{
    QVector<SellOutRunSteps::SelectedCompany> companies;
    QDate from;
    QDate to;
    // One task per file, companies in order, each company's files in the layouts' order.
    std::vector<std::vector<FileResult>> results;
    std::vector<std::atomic<bool>> failed; // a company with a failed file keeps none after it
    // Each company's run lock, taken by the main session before any file is
    // written and held until its history row: a company another run holds writes nothing.
    std::vector<std::unique_ptr<CompanyRunLock>> runLocks;
    QStringList lockErrors;
    std::atomic<int> next{0};
    int tasks = 0;
    QThread *mainThread = nullptr;
    // Guards `done` of every result: the main thread commits a company as
    // soon as all its files are done, while the workers go on with the next.
    std::mutex doneMutex;
    std::condition_variable doneChanged;

    explicit Shared(int companyCount)
        : results(size_t(companyCount))
        , failed(size_t(companyCount))
        , runLocks(size_t(companyCount))
    {
        for (auto &company : results)
            company.resize(kKinds);
    }
};

ParallelRun::ParallelRun(DbConnection &connection, int jobs)
    : m_connection(connection)
    , m_jobs(std::max(1, jobs))
{
}

QVector<CompanyOutcome> ParallelRun::run(int codigo_empresa, const QDate &data_inicial, const QDate &data_final)
{
    SellOutRunSteps main(m_connection);
    const QVector<SellOutRunSteps::SelectedCompany> companies = main.selectCompanies(codigo_empresa, data_final);
    Shared run(int(companies.size()));
    run.companies = companies;
    run.from = data_inicial;
    run.to = data_final;
    run.tasks = int(companies.size()) * kKinds;
    run.mainThread = QThread::currentThread();
    for (int c = 0; c < companies.size(); ++c) {
        run.lockErrors << QString();
        try {
            run.runLocks[size_t(c)] = std::make_unique<CompanyRunLock>(m_connection, companies.at(c).code);
        } catch (const ModuleError &e) {
            run.lockErrors[c] = SellOutRunSteps::singleLine(e.message());
            run.failed[size_t(c)] = true;
        }
    }

    std::vector<std::thread> workers;
    for (int i = 0; i < std::min(m_jobs, std::max(1, run.tasks)); ++i)
        workers.emplace_back([this, &run] { work(run); });
    const auto joinWorkers = qScopeGuard([&workers] {
        for (std::thread &w : workers)
            w.join();
    });
    return commitInOrder(run, main);
}

void ParallelRun::work(Shared &run) const
{
    // A session of its own, prepared as the shared connection's sessions are.
    DbConnection connection;
    connection.copyParametersFrom(m_connection);
    connection.setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
    std::unique_ptr<SellOutRunSteps> writer;
    for (int task = run.next++; task < run.tasks; task = run.next++) {
        const int c = task / kKinds;
        FileResult &result = run.results[size_t(c)][size_t(task % kKinds)];
        if (RunStop::requested()) {
            result.error = RunStop::message();
            result.notStarted = true;
        } else if (!run.failed[size_t(c)]) {
            // Whatever a file throws fails its company, never the process.
            try {
                if (!writer)
                    writer = std::make_unique<SellOutRunSteps>(connection);
                result.file = writer->writeUncommitted(Kind(task % kKinds), run.companies.at(c), run.from, run.to);
                result.file->moveToThread(run.mainThread);
            } catch (const ModuleError &e) {
                result.error = SellOutRunSteps::singleLine(RunStop::failureText(e));
            } catch (const std::exception &e) {
                result.error = SellOutRunSteps::singleLine(QString::fromUtf8(e.what()));
            } catch (...) {
                result.error = QStringLiteral("Erro desconhecido ao gravar o arquivo.");
            }
            if (!result.file)
                run.failed[size_t(c)] = true;
        }
        {
            const std::lock_guard<std::mutex> lock(run.doneMutex);
            result.done = true;
        }
        run.doneChanged.notify_all();
    }
    writer.reset();
    connection.close();
}

QVector<CompanyOutcome> ParallelRun::commitInOrder(Shared &run, SellOutRunSteps &main)
{
    // Committed in the layouts' order, as a sequential run would have written
    // them, each company once its files are done: a complete file waits for
    // its commit with no more than its open temporary file.
    QVector<CompanyOutcome> outcomes;
    RunFiles written;
    for (int c = 0; c < run.companies.size(); ++c) {
        const auto &company = run.companies.at(c);
        std::vector<FileResult> &files = run.results[size_t(c)];
        {
            std::unique_lock<std::mutex> lock(run.doneMutex);
            run.doneChanged.wait(lock, [&files] {
                return std::all_of(files.begin(), files.end(), [](const FileResult &r) { return r.done; });
            });
        }
        // A company none of whose files began before a stop does not start, as in a sequential run.
        if (std::all_of(files.begin(), files.end(), [](const FileResult &r) { return r.notStarted; })) {
            m_interrupted = true;
            continue;
        }
        CompanyOutcome outcome;
        outcome.codigoEmpresa = company.code;
        outcome.folder = company.folder;
        if (m_observer)
            m_observer->companyStarted(outcome.codigoEmpresa, outcome.folder);
        try {
            if (!run.lockErrors.at(c).isEmpty())
                throw ModuleError(run.lockErrors.at(c));
            written.requireUnwritten(SellOutRunSteps::filePaths(company), company.code);
        } catch (const ModuleError &e) {
            outcome.message = QStringLiteral("Erro: ") + SellOutRunSteps::singleLine(e.message());
        }
        // Another run writing the same names into the folder (another
        // process, another machine): nothing of this company is committed.
        std::optional<FolderPrefixLock> folderLock;
        try {
            if (outcome.succeeded())
                folderLock.emplace(company.folder, company.fileNames.at(0));
        } catch (const ModuleError &e) {
            outcome.message = QStringLiteral("Erro: ") + SellOutRunSteps::singleLine(e.message());
        }
        for (int k = 0; k < kKinds && outcome.succeeded(); ++k) {
            FileResult &result = files[size_t(k)];
            if (!result.file) {
                outcome.message = QStringLiteral("Erro: ") + result.error;
                break;
            }
            try {
                // After a stop nothing more is committed: the company being
                // committed fails with the stop, as a sequential run's would.
                RunStop::throwIfRequested();
                // Still this run's company, or nothing more is written.
                run.runLocks[size_t(c)]->confirm(outcome.files.isEmpty() ? CompanyRunLock::Written::Nothing
                                                                         : CompanyRunLock::Written::Some);
                result.file->commit();
                outcome.files << result.file->path();
            } catch (const ModuleError &e) {
                outcome.message = QStringLiteral("Erro: ") + SellOutRunSteps::singleLine(e.message());
            }
        }
        folderLock.reset();
        m_interrupted = m_interrupted || (!outcome.succeeded() && RunStop::requested());
        written.add(outcome.files, outcome.codigoEmpresa);
        for (FileResult &result : files)
            result.file.reset(); // what was not committed goes, its temporary file with it
        outcome.historyError =
            main.recordHistory(company.code, company.folder, run.from, run.to, true, outcome.message);
        run.runLocks[size_t(c)].reset();
        if (m_observer)
            m_observer->companyFinished(outcome);
        outcomes.append(outcome);
    }
    return outcomes;
}
