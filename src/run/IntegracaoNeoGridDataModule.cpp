#include "IntegracaoNeoGridDataModule.h"

#include "CompanyFiles.h"
#include "CompanyRunLock.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "FolderPrefixLock.h"
#include "ModuleError.h"
#include "Notices.h"
#include "RunFiles.h"
#include "RunStop.h"
#include "SellOutRunSteps.h"

#include <algorithm>
#include <map>

// What the committer keeps across the run's companies.
struct TF_IntegracaoNeoGridDataModule::Committed
{
    RunFiles files; // every path committed so far, and its company
    std::map<QString, std::unique_ptr<FolderPrefixLock>> folderLocks; // by FolderPrefixLock::key
};

namespace {

const QString kSuccess = QStringLiteral("Arquivos gerados com suceso!");
const QString kFailure = QStringLiteral("Erro na geração dos Arquivos NeoGrid/Reridedi!");

} // namespace

TF_IntegracaoNeoGridDataModule::TF_IntegracaoNeoGridDataModule(DbConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_steps(std::make_unique<SellOutRunSteps>(connection))
{
}

TF_IntegracaoNeoGridDataModule::~TF_IntegracaoNeoGridDataModule() = default;

void TF_IntegracaoNeoGridDataModule::setJobs(int jobs)
{
    m_jobs = std::max(1, jobs);
}

QVector<CompanyOutcome> TF_IntegracaoNeoGridDataModule::gerar_arquivos(int codigo_empresa, const QDate &data_inicial,
                                                                       const QDate &data_final, bool Automatico)
{
    m_interrupted = false;
    m_steps->setObserver(m_observer);
    // Read the companies first: the writers need the connection for themselves.
    const QVector<SellOutRunSteps::SelectedCompany> companies = m_steps->selectCompanies(codigo_empresa, data_final);

    // Each company's run lock is held by the shared connection until its
    // history row is written: a company another run holds writes nothing.
    std::unique_ptr<CompanyFiles> files;
    FilesWrittenByWorkers *workers = nullptr;
    m_jobsNote.clear();
    if (m_jobs > 1) {
        workers = new FilesWrittenByWorkers(m_connection, *m_steps, m_jobs, companies, data_inicial, data_final);
        files.reset(workers);
    } else {
        files = std::make_unique<FilesWrittenWhenTaken>(m_connection, *m_steps, companies, data_inicial, data_final);
    }

    QVector<CompanyOutcome> outcomes;
    Committed committed;
    for (int c = 0; c < companies.size(); ++c) {
        const SellOutRunSteps::SelectedCompany &company = companies.at(c);
        // After a stop, a company none of whose files began does not start.
        if (RunStop::requested() && !files->begun(c)) {
            m_interrupted = true;
            files->release(c);
            continue;
        }
        CompanyOutcome outcome;
        outcome.codigoEmpresa = company.code;
        if (!company.codeProblem.isEmpty())
            outcome.storedCode = company.storedCode;
        outcome.folder = company.folder;
        if (m_observer)
            m_observer->companyStarted(outcome.codigoEmpresa, outcome.folder);
        try {
            commitCompany(c, *files, committed, outcome);
        } catch (const std::exception &e) {
            // Whatever a file throws fails its company, never the run (with workers as without).
            outcome.message = QStringLiteral("Erro: ") + SellOutRunSteps::singleLine(RunStop::failureText(e));
            m_interrupted = m_interrupted || RunStop::requested();
        }
        files->release(c);
        committed.files.add(outcome.files, outcome.codigoEmpresa);
        // The history row is a record of the run, not part of it: its failure
        // leaves the outcome as it is, but is kept for callers that must make
        // it visible. A code that is no company code has no row to be recorded in.
        if (company.codeProblem.isEmpty())
            outcome.historyError = m_steps->recordHistory(company.code, outcome.folder, data_inicial, data_final, Automatico,
                                                          outcome.message);
        files->releaseRunLock(c);
        if (m_observer)
            m_observer->companyFinished(outcome);
        outcomes.append(outcome);
    }
    if (workers && workers->sessionsOpened() < m_jobs) {
        m_jobsNote = QStringLiteral("%1 de %2 sessões paralelas abertas; o servidor recusou as outras (%3)%4.")
                         .arg(workers->sessionsOpened())
                         .arg(m_jobs)
                         .arg(SellOutRunSteps::singleLine(workers->sessionRefusal()),
                              workers->sessionsOpened() == 0 ? QStringLiteral(": a sessão principal gravou os arquivos")
                                                             : QString());
    }
    return outcomes;
}

void TF_IntegracaoNeoGridDataModule::commitCompany(int c, CompanyFiles &files, Committed &committed, CompanyOutcome &outcome)
{
    const SellOutRunSteps::SelectedCompany &company = files.company(c);
    const QString refusal = files.refusal(c);
    if (!refusal.isEmpty())
        throw ModuleError(refusal);
    SellOutRunSteps::requireFolder(company.folder);
    committed.files.requireUnwritten(SellOutRunSteps::filePaths(company), company.code);
    // Another run writing the same names into the folder (another process,
    // another machine): nothing of this company is committed. Each folder
    // prefix's lock is held from the first company that writes it to the end
    // of the run: a later company of the run that reaches the same folder
    // another way meets its own run's files (RunFiles), and no other run
    // writes them meanwhile.
    const QString folderLock = FolderPrefixLock::key(company.folder, company.fileNames.at(0));
    if (committed.folderLocks.find(folderLock) == committed.folderLocks.end()) {
        auto taken = std::make_unique<FolderPrefixLock>(company.folder, company.fileNames.at(0));
        if (!taken->takeOverNote().isEmpty())
            outcome.warnings << taken->takeOverNote();
        committed.folderLocks.emplace(folderLock, std::move(taken));
    }
    for (int k = 0; k < SellOutFiles::Count; ++k) {
        const std::unique_ptr<ExportFile> file = files.take(c, k);
        // After a stop nothing more is committed; and the company must still be this run's.
        RunStop::throwIfRequested();
        files.runLock(c).confirm(outcome.files.isEmpty() ? CompanyRunLock::Written::Nothing : CompanyRunLock::Written::Some);
        file->commit();
        outcome.files << file->path();
    }
}

void TF_IntegracaoNeoGridDataModule::showClosingMessage(const QVector<CompanyOutcome> &outcomes, Notices &notices)
{
    QStringList errors;
    for (const CompanyOutcome &o : outcomes) {
        if (!o.succeeded())
            errors << QStringLiteral("Empresa %1: %2").arg(o.shownCode(), o.message);
    }
    if (errors.isEmpty())
        notices.show(Notices::Kind::Information, kSuccess, Notices::Buttons::Ok);
    else
        notices.show(Notices::Kind::Error, kFailure + QLatin1Char('\r') + errors.join(QLatin1Char('\r')), Notices::Buttons::Ok);
}
