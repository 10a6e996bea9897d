#include "SellOutRunSteps.h"

#include "DatabaseHelpers.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "HostObjects.h"
#include "ModuleError.h"
#include "RunStop.h"
#include "SellOutStatements.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace {

// Makes the value appended to a line from `start` on what may stand in a
// record, in one pass: no ";" (it would shift the fields), line breaks and
// every other control character (TAB, form feed, DEL...) as spaces (they
// would split the record or reach the reader raw).
void makeRecordValue(QString &line, qsizetype start)
{
    QChar *const begin = line.data();
    QChar *out = begin + start;
    for (const QChar *in = out, *end = begin + line.size(); in != end; ++in) {
        const char16_t u = in->unicode();
        if (u == u';')
            continue;
        *out++ = (u < 0x20 || u == 0x7f) ? QChar(u' ') : *in;
    }
    line.truncate(out - begin);
}

} // namespace

// A database's message may span several lines ("FATAL: ...\n(57P01)",
// CONTEXT lines); each outcome is one line of the tool's report and of the history.
QString SellOutRunSteps::singleLine(const QString &message)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = message.trimmed();
    line.replace(breaks, QStringLiteral(" "));
    return line;
}

QStringList SellOutRunSteps::filePaths(const SelectedCompany &company)
{
    QStringList paths;
    for (const QString &name : company.fileNames)
        paths << ExportFile::joinPath(company.folder, name);
    return paths;
}

void SellOutRunSteps::requireFolder(const QString &folder)
{
    // An empty or relative folder would put the files into whatever the current directory is.
    if (folder.trimmed().isEmpty())
        throw IoError(QStringLiteral("Pasta não informada: a empresa não tem pasta para os seus arquivos "
                                     "(informe-a em \"Cominho Arquivos\", nos detalhes da empresa)."));
    const bool control = std::any_of(folder.cbegin(), folder.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (control)
        throw IoError(QStringLiteral("Pasta inválida: o caminho da pasta contém caracteres de controle (uma tabulação ou uma quebra"
                                     " de linha) (corrija-o em \"Cominho Arquivos\", nos detalhes da empresa)."));
    if (!ExportFile::isAbsoluteFolder(folder))
        throw IoError(QStringLiteral("Pasta inválida: \"%1\" não é o caminho completo de uma pasta neste sistema "
                                     "(corrija-a em \"Cominho Arquivos\", nos detalhes da empresa).").arg(folder));
}

SellOutRunSteps::SellOutRunSteps(DbConnection &connection)
    : Q_Cabecalho(&connection)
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
{
    const SqlDialect &d = connection.dialect();
    Q_Cabecalho.setSql(SellOutStatements::cabecalho(d));
    Q_Fim.setSql(SellOutStatements::fim(d));
    Q_Produto.setSql(SellOutStatements::produto(d));
    Q_EmpresaSelecionada.setSql(SellOutStatements::empresaSelecionada(d));
    Q_CDS.setSql(SellOutStatements::cds(d));
    Q_PosicaoEstoque.setSql(SellOutStatements::posicaoEstoque(d));
    Q_CabecalhoMovimento.setSql(SellOutStatements::cabecalhoMovimento(d));
    Q_Vendas.setSql(SellOutStatements::vendas(d));
    Q_Clientes.setSql(SellOutStatements::clientes(d));
    // The file queries stream: a file's memory does not grow with its rows.
    for (DbQuery *q : {&Q_Cabecalho, &Q_Fim, &Q_Produto, &Q_CDS, &Q_PosicaoEstoque, &Q_CabecalhoMovimento, &Q_Vendas, &Q_Clientes})
        q->setUniDirectional(true);

    // The history row is appended through a query that reads no rows (the fields come from the table).
    Q_historico.setSql(SellOutStatements::historico());
    Q_historico.setCachedUpdates(true);
    Q_historico.setUpdateTable(QLatin1String(HostObjects::HistoryTable));
    Q_historico.setAfterInsert([this](DbQuery &ds) { Q_historicoAfterInsert(ds); });
    Q_historico.setAfterPost([this](DbQuery &ds) { Q_historicoAfterPost(ds); });
}

SellOutRunSteps::~SellOutRunSteps() = default;

QVector<SellOutRunSteps::SelectedCompany> SellOutRunSteps::selectCompanies(int codigo_empresa,
                                                                           const QDate &data_final)
{
    const auto closeCompanies = qScopeGuard([this] { Q_EmpresaSelecionada.close(); });
    Q_EmpresaSelecionada.close();
    Q_EmpresaSelecionada.paramByName(QStringLiteral("codigo_empresa")).setFloat(codigo_empresa);
    Q_EmpresaSelecionada.paramByName(QStringLiteral("data_final")).setDateTime(data_final.startOfDay());
    Q_EmpresaSelecionada.open();
    QVector<SelectedCompany> companies;
    for (; !Q_EmpresaSelecionada.eof(); Q_EmpresaSelecionada.next()) {
        SelectedCompany c;
        c.code = int(Q_EmpresaSelecionada.fieldByName(QStringLiteral("codigo_empresa")).asInteger());
        // Blanks around the folder (a space typed before it, a tab pasted
        // after it) are no part of it: the value checked, written to and
        // recorded in the history is the trimmed one.
        c.folder = Q_EmpresaSelecionada.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString().trimmed();
        for (const char *column : {"nome_arquivo_produtos", "nome_arquivo_cds", "nome_arquivo_estoque", "nome_arquivo_vendas",
                                   "nome_arquivo_clientes"})
            c.fileNames << Q_EmpresaSelecionada.fieldByName(QLatin1String(column)).asString();
        companies.append(c);
    }
    return companies;
}

std::unique_ptr<ExportFile> SellOutRunSteps::writeUncommitted(FileKind kind, const SelectedCompany &company,
                                                              const QDate &data_inicial, const QDate &data_final)
{
    requireFolder(company.folder);
    const auto [header, detail] = bindFileQueries(kind, company.code, data_inicial, data_final);
    return fillFile(company.folder, company.fileNames.at(int(kind)), *header, *detail);
}

QString SellOutRunSteps::recordHistory(const QVariant &codigo_empresa, const QString &caminho,
                                       const QDate &data_inicial, const QDate &data_final, bool Automatico,
                                       const QString &mensagem)
{
    try {
        // A stop of the process ends the run, not its record: the row is written.
        const DbConnection::StopShield shield(m_connection);
        // The session may be gone since the company began (a server restart, a
        // session ended by a wait limit, or idle while --jobs workers wrote).
        m_connection.reopenIfLost();
        gravar_historico(codigo_empresa, caminho, data_inicial, data_final, Automatico, mensagem);
        return QString();
    } catch (const ModuleError &e) {
        return singleLine(e.message());
    }
}

void SellOutRunSteps::bindRunParameters(DbQuery &query, int codigo_empresa, const QDate &data_inicial,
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

std::pair<DbQuery *, DbQuery *> SellOutRunSteps::bindFileQueries(FileKind kind, int codigo_empresa,
                                                                 const QDate &data_inicial, const QDate &data_final)
{
    DbQuery *header = &Q_Cabecalho;
    DbQuery *detail = nullptr;
    switch (kind) {
    case FileKind::Products: detail = &Q_Produto; break;
    case FileKind::Sites: detail = &Q_CDS; break;
    case FileKind::Stock: header = &Q_CabecalhoMovimento; detail = &Q_PosicaoEstoque; break;
    case FileKind::SellOut: header = &Q_CabecalhoMovimento; detail = &Q_Vendas; break;
    case FileKind::PointsOfSale: detail = &Q_Clientes; break;
    }
    // Each query takes the parameters it names.
    bindRunParameters(*header, codigo_empresa, data_inicial, data_final);
    bindRunParameters(*detail, codigo_empresa, data_inicial, data_final);
    return {header, detail};
}

std::unique_ptr<ExportFile> SellOutRunSteps::fillFile(const QString &caminho, const QString &arquivo,
                                                      DbQuery &header, DbQuery &detail)
{
    const auto closeQueries = qScopeGuard([&] {
        header.close();
        detail.close();
        Q_Fim.close();
    });

    RunStop::throwIfRequested();
    auto file = std::make_unique<ExportFile>(ExportFile::joinPath(caminho, arquivo));
    if (m_observer)
        m_observer->fileStarted(file->path());
    header.open();
    adicionar_linhas(header, *file);
    header.close();
    detail.open();
    adicionar_linhas(detail, *file);
    detail.close();
    Q_Fim.close();
    Q_Fim.open();
    adicionar_linhas(Q_Fim, *file);
    Q_Fim.close();
    file->finish();
    return file;
}

void SellOutRunSteps::adicionar_linhas(DbQuery &query, ExportFile &file)
{
    QString line; // one buffer for every line: its capacity is kept between lines
    const int count = query.fieldCount();
    for (; !query.eof(); query.next()) {
        RunStop::throwIfRequested(); // the file is discarded, never committed
        line.resize(0);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                line += QLatin1Char(';');
            const qsizetype start = line.size();
            query.field(i).appendText(line);
            makeRecordValue(line, start);
        }
        file.writeLine(line);
    }
}

void SellOutRunSteps::gravar_historico(const QVariant &codigo_empresa, const QString &caminho,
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

void SellOutRunSteps::Q_historicoAfterInsert(DbQuery &DataSet)
{
    DataSet.fieldByName(QStringLiteral("id_historico_neogrid"))
        .setValue(ProximoSequencial(m_connection, QLatin1String(HostObjects::HistorySequence)));
}

void SellOutRunSteps::Q_historicoAfterPost(DbQuery &DataSet)
{
    DataSet.applyUpdates();
}
