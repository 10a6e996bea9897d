#include "ParallelRun.h"

#include "CompanyRunLock.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "GlobalLibrary.h"
#include "ModuleError.h"
#include "RunFiles.h"
#include "RunStop.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Kind = TF_IntegracaoNeoGridDataModule::FileKind;
constexpr int kKinds = TF_IntegracaoNeoGridDataModule::FileKindCount;

// What became of one file of one company.
struct FileResult
{
    std::unique_ptr<ExportFile> file; // complete, not yet committed
    QString error;                    // the reason it failed
    bool done = false;
    bool notStarted = false;          // left by a stop of the run before it began
};

} // namespace

ParallelRun::ParallelRun(DbConnection &connection, int jobs)
    : m_connection(connection)
    , m_jobs(std::max(1, jobs))
{
}

QVector<CompanyOutcome> ParallelRun::gerar_arquivos(int codigo_empresa, const QDate &data_inicial, const QDate &data_final)
{
    TF_IntegracaoNeoGridDataModule main(m_connection, nullptr);
    const QVector<TF_IntegracaoNeoGridDataModule::SelectedCompany> companies = main.selectCompanies(codigo_empresa, data_final);

    // One task per file, companies in order, each company's files in the layouts' order.
    std::vector<std::vector<FileResult>> results(size_t(companies.size()));
    for (auto &company : results)
        company.resize(kKinds);
    std::vector<std::atomic<bool>> failed(size_t(companies.size()));
    // Each company's run lock, taken by the main session before any file is
    // written and held until its history row: a company another run holds
    // writes nothing.
    std::vector<std::unique_ptr<CompanyRunLock>> runLocks(size_t(companies.size()));
    QStringList lockErrors;
    for (int c = 0; c < companies.size(); ++c) {
        lockErrors << QString();
        try {
            runLocks[size_t(c)] = std::make_unique<CompanyRunLock>(m_connection, companies.at(c).codigoEmpresa);
        } catch (const ModuleError &e) {
            lockErrors[c] = TF_IntegracaoNeoGridDataModule::singleLine(e.message());
            failed[size_t(c)] = true;
        }
    }
    std::atomic<int> next{0};
    // Guards `done` of every result: the main thread commits a company as
    // soon as all its files are done, while the workers go on with the next.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    const int tasks = int(companies.size()) * kKinds;
    QThread *mainThread = QThread::currentThread();

    auto work = [&] {
        // A session of its own, prepared as the shared connection's sessions are.
        DbConnection connection;
        connection.copyParametersFrom(m_connection);
        connection.setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
        std::unique_ptr<TF_IntegracaoNeoGridDataModule> writer;
        for (int task = next++; task < tasks; task = next++) {
            const int c = task / kKinds;
            FileResult &result = results[size_t(c)][size_t(task % kKinds)];
            if (RunStop::requested()) {
                result.error = RunStop::message();
                result.notStarted = true;
            } else if (!failed[size_t(c)]) { // a company with a failed file keeps none after it
                try {
                    if (!writer)
                        writer = std::make_unique<TF_IntegracaoNeoGridDataModule>(connection, nullptr);
                    result.file = writer->writeUncommitted(Kind(task % kKinds), companies.at(c), data_inicial, data_final);
                    result.file->moveToThread(mainThread);
                } catch (const ModuleError &e) {
                    result.error = TF_IntegracaoNeoGridDataModule::singleLine(RunStop::failureText(e));
                    failed[size_t(c)] = true;
                } catch (const std::exception &e) {
                    result.error = TF_IntegracaoNeoGridDataModule::singleLine(QString::fromUtf8(e.what()));
                    failed[size_t(c)] = true;
                }
            }
            {
                const std::lock_guard<std::mutex> lock(doneMutex);
                result.done = true;
            }
            doneChanged.notify_all();
        }
        writer.reset();
        connection.close();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < std::min(m_jobs, std::max(1, tasks)); ++i)
        workers.emplace_back(work);
    struct JoinWorkers
    {
        std::vector<std::thread> &workers;
        ~JoinWorkers()
        {
            for (std::thread &w : workers)
                w.join();
        }
    } joinWorkers{workers};

    // Committed in the layouts' order, as a sequential run would have written
    // them, each company once its files are done: a complete file waits for
    // its commit with no more than its open temporary file.
    QVector<CompanyOutcome> outcomes;
    RunFiles written;
    for (int c = 0; c < companies.size(); ++c) {
        const auto &company = companies.at(c);
        {
            std::unique_lock<std::mutex> lock(doneMutex);
            doneChanged.wait(lock, [&] {
                return std::all_of(results[size_t(c)].begin(), results[size_t(c)].end(),
                                   [](const FileResult &r) { return r.done; });
            });
        }
        // A company none of whose files began before a stop does not start, as in a sequential run.
        if (std::all_of(results[size_t(c)].begin(), results[size_t(c)].end(), [](const FileResult &r) { return r.notStarted; }))
            continue;
        CompanyOutcome outcome;
        outcome.codigoEmpresa = company.codigoEmpresa;
        outcome.folder = company.folder;
        if (m_observer)
            m_observer->companyStarted(outcome.codigoEmpresa, outcome.folder);
        try {
            if (!lockErrors.at(c).isEmpty())
                throw ModuleError(lockErrors.at(c));
            written.requireUnwritten(TF_IntegracaoNeoGridDataModule::filePaths(company), company.codigoEmpresa);
        } catch (const ModuleError &e) {
            outcome.message = QStringLiteral("Erro: ") + TF_IntegracaoNeoGridDataModule::singleLine(e.message());
        }
        for (int k = 0; k < kKinds && outcome.succeeded(); ++k) {
            FileResult &result = results[size_t(c)][size_t(k)];
            if (!result.file) {
                outcome.message = QStringLiteral("Erro: ") + result.error;
                break;
            }
            try {
                result.file->commit();
                outcome.files << result.file->path();
            } catch (const ModuleError &e) {
                outcome.message = QStringLiteral("Erro: ") + TF_IntegracaoNeoGridDataModule::singleLine(e.message());
            }
        }
        written.add(outcome.files, outcome.codigoEmpresa);
        for (int k = 0; k < kKinds; ++k)
            results[size_t(c)][size_t(k)].file.reset(); // what was not committed goes, its temporary file with it
        outcome.historyError =
            main.recordHistory(company.code, company.folder, data_inicial, data_final, true, outcome.message);
        runLocks[size_t(c)].reset();
        if (m_observer)
            m_observer->companyFinished(outcome);
        outcomes.append(outcome);
    }
    return outcomes;
}
