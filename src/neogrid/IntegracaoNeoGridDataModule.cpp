#include "IntegracaoNeoGridDataModule.h"

#include "DatabaseHelpers.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "HostObjects.h"
#include "ModuleError.h"
#include "Notices.h"
#include "SellOutQueries.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString kSuccess = QStringLiteral("Arquivos gerados com suceso!");
const QString kFailure = QStringLiteral("Erro na geração dos Arquivos NeoGrid/Reridedi!");

// A value as it may stand in a record: no ";" (it would shift the fields)
// and no line break (it would split the record).
QString recordValue(QString text)
{
    text.remove(QLatin1Char(';'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A message on one line: a database's message may span several
// ("FATAL: ...\n(57P01)", CONTEXT lines), and each outcome is one line of
// the tool's report and of the history.
QString singleLine(const QString &message)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = message.trimmed();
    line.replace(breaks, QStringLiteral(" "));
    return line;
}

} // namespace

TF_IntegracaoNeoGridDataModule::TF_IntegracaoNeoGridDataModule(DbConnection &connection, Notices *notices, QObject *parent)
    : QObject(parent)
    , Q_Cabecalho(&connection)
    , Q_Fim(&connection)
    , Q_Produto(&connection)
    , Q_EmpresaSelecionada(&connection)
    , Q_CDS(&connection)
    , Q_PosicaoEstoque(&connection)
    , Q_CabecalhoMovimento(&connection)
    , Q_Vendas(&connection)
    , Q_Clientes(&connection)
    , Q_historico(&connection)
    , m_connection(connection)
    , m_notices(notices)
{
    const SqlDialect &d = connection.dialect();
    Q_Cabecalho.setSql(SellOutQueries::cabecalho(d));
    Q_Fim.setSql(SellOutQueries::fim(d));
    Q_Produto.setSql(SellOutQueries::produto(d));
    Q_EmpresaSelecionada.setSql(SellOutQueries::empresaSelecionada(d));
    Q_CDS.setSql(SellOutQueries::cds(d));
    Q_PosicaoEstoque.setSql(SellOutQueries::posicaoEstoque(d));
    Q_CabecalhoMovimento.setSql(SellOutQueries::cabecalhoMovimento(d));
    Q_Vendas.setSql(SellOutQueries::vendas(d));
    Q_Clientes.setSql(SellOutQueries::clientes(d));
    // The file queries stream: a file's memory does not grow with its rows.
    for (DbQuery *q : {&Q_Cabecalho, &Q_Fim, &Q_Produto, &Q_CDS, &Q_PosicaoEstoque, &Q_CabecalhoMovimento, &Q_Vendas, &Q_Clientes})
        q->setUniDirectional(true);

    Q_historico.setSql({QStringLiteral("select * from telka_ven.historico_neogrid")});
    Q_historico.setCachedUpdates(true);
    Q_historico.setUpdateTable(QStringLiteral("telka_ven.historico_neogrid"));
    Q_historico.setAfterInsert([this](DbQuery &ds) { Q_historicoAfterInsert(ds); });
    Q_historico.setAfterPost([this](DbQuery &ds) { Q_historicoAfterPost(ds); });
}

TF_IntegracaoNeoGridDataModule::~TF_IntegracaoNeoGridDataModule() = default;

QVector<CompanyOutcome> TF_IntegracaoNeoGridDataModule::gerar_arquivos(int codigo_empresa, const QDate &data_inicial,
                                                                       const QDate &data_final, bool Automatico)
{
    QVector<CompanyOutcome> outcomes;
    struct CloseCompanies
    {
        DbQuery &q;
        ~CloseCompanies() { q.close(); }
    } closeCompanies{Q_EmpresaSelecionada};

    // Read the companies first: the writers need the connection for themselves.
    Q_EmpresaSelecionada.close();
    Q_EmpresaSelecionada.paramByName(QStringLiteral("codigo_empresa")).setFloat(codigo_empresa);
    Q_EmpresaSelecionada.paramByName(QStringLiteral("data_final")).setDateTime(data_final.startOfDay());
    Q_EmpresaSelecionada.open();

    for (; !Q_EmpresaSelecionada.eof(); Q_EmpresaSelecionada.next()) {
        CompanyOutcome outcome;
        const QVariant companyValue = Q_EmpresaSelecionada.fieldByName(QStringLiteral("codigo_empresa")).value();
        outcome.codigoEmpresa = int(Q_EmpresaSelecionada.fieldByName(QStringLiteral("codigo_empresa")).asInteger());
        outcome.folder = Q_EmpresaSelecionada.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString();
        auto fileName = [this](const char *column) {
            return Q_EmpresaSelecionada.fieldByName(QLatin1String(column)).asString();
        };
        if (m_observer)
            m_observer->companyStarted(outcome.codigoEmpresa, outcome.folder);

        m_filesOfCompany.clear();
        try {
            // An empty folder would put the files into whatever the current directory is.
            if (outcome.folder.trimmed().isEmpty())
                throw IoError(QStringLiteral("Folder not set: the company has no folder for its files (INTEGRACAO_NEOGRID_CAMINHO)"));
            gerar_arquivo_produtos(outcome.codigoEmpresa, outcome.folder, fileName("nome_arquivo_produtos"));
            gerar_arquivo_cds(outcome.codigoEmpresa, outcome.folder, fileName("nome_arquivo_cds"));
            gerar_arquivo_estoque(outcome.codigoEmpresa, outcome.folder, fileName("nome_arquivo_estoque"), data_inicial, data_final);
            gerar_arquivo_vendas(outcome.codigoEmpresa, outcome.folder, fileName("nome_arquivo_vendas"), data_inicial, data_final);
            gerar_arquivo_clientes(outcome.codigoEmpresa, outcome.folder, fileName("nome_arquivo_clientes"), data_inicial, data_final);
            outcome.message.clear();
        } catch (const ModuleError &e) {
            outcome.message = QStringLiteral("Erro: ") + singleLine(e.message());
        }
        outcome.files = m_filesOfCompany;

        try {
            gravar_historico(companyValue, outcome.folder, data_inicial, data_final, Automatico, outcome.message);
        } catch (const ModuleError &e) {
            // The history row is a record of the run, not part of it: its failure leaves the
            // outcome as it is, but is kept for callers that must make it visible.
            outcome.historyError = singleLine(e.message());
        }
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

void TF_IntegracaoNeoGridDataModule::bindRunParameters(DbQuery &query, int codigo_empresa, const QDate &data_inicial,
                                                       const QDate &data_final)
{
    query.close();
    for (int i = 0; i < query.params().count(); ++i) {
        DbParam &p = query.params().at(i);
        if (p.name().compare(QLatin1String("codigo_empresa"), Qt::CaseInsensitive) == 0)
            p.setFloat(codigo_empresa);
        else if (p.name().compare(QLatin1String("data_inicial"), Qt::CaseInsensitive) == 0)
            p.setDate(data_inicial);
        else if (p.name().compare(QLatin1String("data_final"), Qt::CaseInsensitive) == 0)
            p.setDate(data_final);
    }
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_produtos(int codigo_empresa, const QString &caminho, const QString &arquivo)
{
    bindRunParameters(Q_Cabecalho, codigo_empresa);
    bindRunParameters(Q_Produto, codigo_empresa);
    writeFile(caminho, arquivo, Q_Cabecalho, Q_Produto);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_cds(int codigo_empresa, const QString &caminho, const QString &arquivo)
{
    bindRunParameters(Q_Cabecalho, codigo_empresa);
    bindRunParameters(Q_CDS, codigo_empresa);
    writeFile(caminho, arquivo, Q_Cabecalho, Q_CDS);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_estoque(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                                           const QDate &data_inicial, const QDate &data_final)
{
    bindRunParameters(Q_CabecalhoMovimento, codigo_empresa, data_inicial, data_final);
    bindRunParameters(Q_PosicaoEstoque, codigo_empresa, data_inicial, data_final);
    writeFile(caminho, arquivo, Q_CabecalhoMovimento, Q_PosicaoEstoque);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_vendas(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                                          const QDate &data_inicial, const QDate &data_final)
{
    bindRunParameters(Q_CabecalhoMovimento, codigo_empresa, data_inicial, data_final);
    bindRunParameters(Q_Vendas, codigo_empresa, data_inicial, data_final);
    writeFile(caminho, arquivo, Q_CabecalhoMovimento, Q_Vendas);
}

void TF_IntegracaoNeoGridDataModule::gerar_arquivo_clientes(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                                            const QDate &data_inicial, const QDate &data_final)
{
    bindRunParameters(Q_Cabecalho, codigo_empresa);
    bindRunParameters(Q_Clientes, codigo_empresa, data_inicial, data_final);
    writeFile(caminho, arquivo, Q_Cabecalho, Q_Clientes);
}

void TF_IntegracaoNeoGridDataModule::writeFile(const QString &caminho, const QString &arquivo, DbQuery &header, DbQuery &detail)
{
    struct CloseQueries
    {
        DbQuery &a, &b, &c;
        ~CloseQueries()
        {
            a.close();
            b.close();
            c.close();
        }
    } closeQueries{header, detail, Q_Fim};

    ExportFile file(ExportFile::joinPath(caminho, arquivo));
    if (m_observer)
        m_observer->fileStarted(file.path());
    header.open();
    adicionar_linhas(header, file);
    header.close();
    detail.open();
    adicionar_linhas(detail, file);
    detail.close();
    Q_Fim.close();
    Q_Fim.open();
    adicionar_linhas(Q_Fim, file);
    Q_Fim.close();
    file.commit();
    m_filesOfCompany << file.path();
}

void TF_IntegracaoNeoGridDataModule::adicionar_linhas(DbQuery &query, ExportFile &file)
{
    for (; !query.eof(); query.next()) {
        QString line;
        for (int i = 0; i < query.fieldCount(); ++i) {
            line += recordValue(query.field(i).asString());
            if (i + 1 < query.fieldCount())
                line += QLatin1Char(';');
        }
        file.writeLine(line);
    }
}

void TF_IntegracaoNeoGridDataModule::gravar_historico(const QVariant &codigo_empresa, const QString &caminho,
                                                      const QDate &data_inicial, const QDate &data_final, bool Automatico,
                                                      const QString &mensagem)
{
    Q_historico.close();
    Q_historico.open();
    Q_historico.append();
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    Q_historico.fieldByName(QStringLiteral("data_integracao")).setValue(now);
    Q_historico.fieldByName(QStringLiteral("codigo_empresa")).setValue(codigo_empresa);
    Q_historico.fieldByName(QStringLiteral("data_inicial")).setValue(data_inicial);
    Q_historico.fieldByName(QStringLiteral("data_final")).setValue(data_final);
    Q_historico.fieldByName(QStringLiteral("automatico")).setValue(Automatico ? 1 : 0);
    Q_historico.fieldByName(QStringLiteral("caminho_arquivos")).setValue(caminho);
    Q_historico.fieldByName(QStringLiteral("mensagem_integracao")).setValue(mensagem);
    Q_historico.post();
}

void TF_IntegracaoNeoGridDataModule::Q_historicoAfterInsert(DbQuery &DataSet)
{
    DataSet.fieldByName(QStringLiteral("id_historico_neogrid"))
        .setValue(ProximoSequencial(m_connection, QLatin1String(HostObjects::HistorySequence)));
}

void TF_IntegracaoNeoGridDataModule::Q_historicoAfterPost(DbQuery &DataSet)
{
    DataSet.applyUpdates();
}
