#include "IntegracaoNeoGridDataModule.h"

#include "CompanyRunLock.h"
#include "FolderPrefixLock.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "ModuleError.h"
#include "Notices.h"
#include "RunFiles.h"
#include "RunStop.h"

#include <optional>

namespace {

const QString kSuccess = QStringLiteral("Arquivos gerados com suceso!");
const QString kFailure = QStringLiteral("Erro na geração dos Arquivos NeoGrid/Reridedi!");

} // namespace

TF_IntegracaoNeoGridDataModule::TF_IntegracaoNeoGridDataModule(DbConnection &connection, Notices *notices, QObject *parent)
    : QObject(parent)
    , SellOutRunSteps(connection)
    , m_notices(notices)
{
}

TF_IntegracaoNeoGridDataModule::~TF_IntegracaoNeoGridDataModule() = default;

QVector<CompanyOutcome> TF_IntegracaoNeoGridDataModule::gerar_arquivos(int codigo_empresa, const QDate &data_inicial,
                                                                       const QDate &data_final, bool Automatico)
{
    QVector<CompanyOutcome> outcomes;
    RunFiles written;
    // Read the companies first: the writers need the connection for themselves.
    for (const SelectedCompany &company : selectCompanies(codigo_empresa, data_final)) {
        if (RunStop::requested()) {
            m_interrupted = true;
            break; // the companies after a stop do not start
        }
        CompanyOutcome outcome;
        outcome.codigoEmpresa = company.code;
        outcome.folder = company.folder;
        auto fileName = [&company](FileKind kind) { return company.fileNames.at(int(kind)); };
        if (m_observer)
            m_observer->companyStarted(outcome.codigoEmpresa, outcome.folder);

        m_filesOfCompany.clear();
        std::optional<CompanyRunLock> runLock; // held until the history row is written
        try {
            runLock.emplace(*Q_EmpresaSelecionada.connection(), outcome.codigoEmpresa);
            m_runLock = &*runLock;
            requireFolder(outcome.folder);
            written.requireUnwritten(filePaths(company), outcome.codigoEmpresa);
            const FolderPrefixLock folderLock(outcome.folder, fileName(FileKind::Products)); // until the last file is committed
            gerar_arquivo_produtos(outcome.codigoEmpresa, outcome.folder, fileName(FileKind::Products));
            gerar_arquivo_cds(outcome.codigoEmpresa, outcome.folder, fileName(FileKind::Sites));
            gerar_arquivo_estoque(outcome.codigoEmpresa, outcome.folder, fileName(FileKind::Stock), data_inicial, data_final);
            gerar_arquivo_vendas(outcome.codigoEmpresa, outcome.folder, fileName(FileKind::SellOut), data_inicial, data_final);
            gerar_arquivo_clientes(outcome.codigoEmpresa, outcome.folder, fileName(FileKind::PointsOfSale), data_inicial, data_final);
            outcome.message.clear();
        } catch (const ModuleError &e) {
            outcome.message = QStringLiteral("Erro: ") + singleLine(RunStop::failureText(e));
            m_interrupted = m_interrupted || RunStop::requested();
        }
        m_runLock = nullptr;
        outcome.files = m_filesOfCompany;
        written.add(outcome.files, outcome.codigoEmpresa);

        // The history row is a record of the run, not part of it: its failure leaves the
        // outcome as it is, but is kept for callers that must make it visible.
        outcome.historyError = recordHistory(company.code, outcome.folder, data_inicial, data_final, Automatico, outcome.message);
        if (m_observer)
            m_observer->companyFinished(outcome);
        outcomes.append(outcome);
    }

    if (!Automatico && m_notices) {
        bool failed = false;
        const QString text = closingMessage(outcomes, &failed);
        m_notices->show(failed ? Notices::Kind::Error : Notices::Kind::Information, text, Notices::Buttons::Ok);
    }
    return outcomes;
}

QString TF_IntegracaoNeoGridDataModule::closingMessage(const QVector<CompanyOutcome> &outcomes, bool *failed)
{
    QStringList errors;
    for (const CompanyOutcome &o : outcomes) {
        if (!o.succeeded())
            errors << QStringLiteral("Empresa %1: %2").arg(o.codigoEmpresa).arg(o.message);
    }
    *failed = !errors.isEmpty();
    if (errors.isEmpty())
        return kSuccess;
    return kFailure + QLatin1Char('\r') + errors.join(QLatin1Char('\r'));
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_produtos(int codigo_empresa, const QString &caminho, const QString &arquivo)
{
    const auto [header, detail] = bindFileQueries(FileKind::Products, codigo_empresa, QDate(), QDate());
    writeFile(caminho, arquivo, *header, *detail);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_cds(int codigo_empresa, const QString &caminho, const QString &arquivo)
{
    const auto [header, detail] = bindFileQueries(FileKind::Sites, codigo_empresa, QDate(), QDate());
    writeFile(caminho, arquivo, *header, *detail);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_estoque(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                                           const QDate &data_inicial, const QDate &data_final)
{
    const auto [header, detail] = bindFileQueries(FileKind::Stock, codigo_empresa, data_inicial, data_final);
    writeFile(caminho, arquivo, *header, *detail);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_vendas(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                                          const QDate &data_inicial, const QDate &data_final)
{
    const auto [header, detail] = bindFileQueries(FileKind::SellOut, codigo_empresa, data_inicial, data_final);
    writeFile(caminho, arquivo, *header, *detail);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_clientes(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                                            const QDate &data_inicial, const QDate &data_final)
{
    const auto [header, detail] = bindFileQueries(FileKind::PointsOfSale, codigo_empresa, data_inicial, data_final);
    writeFile(caminho, arquivo, *header, *detail);
}

void TF_IntegracaoNeoGridDataModule::writeFile(const QString &caminho, const QString &arquivo, DbQuery &header, DbQuery &detail)
{
    const std::unique_ptr<ExportFile> file = fillFile(caminho, arquivo, header, detail);
    if (m_runLock)
        m_runLock->confirm(m_filesOfCompany.isEmpty() ? CompanyRunLock::Written::Nothing : CompanyRunLock::Written::Some);
    file->commit();
    m_filesOfCompany << file->path();
}
