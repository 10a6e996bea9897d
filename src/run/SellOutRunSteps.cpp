#include "SellOutRunSteps.h"

#include "DatabaseHelpers.h"
#include "DbConnection.h"
#include "ExportFile.h"
#include "CompanyCode.h"
#include "HostObjects.h"
#include "RunObserver.h"
#include "ModuleError.h"
#include "RunStop.h"
#include "SellOutStatements.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <vector>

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

QString SellOutRunSteps::asciiTrimmed(const QString &text)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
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
    // Another space or an invisible character at either end (a non-breaking
    // space, U+3000, a line separator): trimming it would send the files to
    // a neighbouring folder, keeping it to a folder nobody can see.
    auto invisible = [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line
               || c.category() == QChar::Separator_Paragraph;
    };
    for (const QChar end : {folder.front(), folder.back()}) {
        if (invisible(end))
            throw IoError(QStringLiteral("Pasta inválida: o caminho da pasta começa ou termina com um caractere invisível (U+%1)"
                                         " (corrija-o em \"Cominho Arquivos\", nos detalhes da empresa).")
                              .arg(QString::number(end.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    if (!ExportFile::isAbsoluteFolder(folder))
        throw IoError(QStringLiteral("Pasta inválida: \"%1\" não é o caminho completo de uma pasta neste sistema "
                                     "(corrija-a em \"Cominho Arquivos\", nos detalhes da empresa).").arg(folder));
}

SellOutRunSteps::SellOutRunSteps(DbConnection &connection)
    : m_connection(connection)
    , Q_Cabecalho(&connection)
    , Q_CabecalhoMovimento(&connection)
    , Q_Fim(&connection)
    , Q_EmpresaSelecionada(&connection)
    , Q_historico(&connection)
{
    const SqlDialect &d = connection.dialect();
    Q_Cabecalho.setSql(SellOutStatements::cabecalho(d));
    Q_CabecalhoMovimento.setSql(SellOutStatements::cabecalhoMovimento(d));
    Q_Fim.setSql(SellOutStatements::fim(d));
    Q_EmpresaSelecionada.setSql(SellOutStatements::empresaSelecionada(d));
    for (int i = 0; i < SellOutFiles::Count; ++i) {
        const SellOutFile &file = SellOutFiles::all()[size_t(i)];
        m_details[size_t(i)] = std::make_unique<DbQuery>(&connection);
        m_details[size_t(i)]->setObjectName(QLatin1String(file.queryName));
        m_details[size_t(i)]->setSql(file.detail(d));
    }
    // The file queries stream: a file's memory does not grow with its rows.
    for (DbQuery *q : {&Q_Cabecalho, &Q_CabecalhoMovimento, &Q_Fim})
        q->setUniDirectional(true);
    for (const auto &detail : m_details)
        detail->setUniDirectional(true);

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
        // A code the files' names and the history cannot carry ("NaN", 12.5,
        // -999 or 123456 on a database that allows them) fails its company.
        const DbField &code = Q_EmpresaSelecionada.fieldByName(QStringLiteral("codigo_empresa"));
        c.storedCode = code.isNull() ? QStringLiteral("(sem número)") : code.asString();
        try {
            if (code.isNull())
                throw ModuleError(QStringLiteral("o banco de dados não deu um número"));
            c.code = CompanyCode::checked(code.asFloat());
        } catch (const ModuleError &e) {
            c.codeProblem = QStringLiteral("O código da empresa %1 não serve para os arquivos: %2").arg(c.storedCode, e.message());
        }
        // Blanks around the folder (a space typed before it, a tab pasted
        // after it) are no part of it: the value checked, written to and
        // recorded in the history is the trimmed one. Only ASCII blanks and
        // tabs: a folder's name may end in another space, which
        // requireFolder() refuses rather than drop.
        c.folder = asciiTrimmed(Q_EmpresaSelecionada.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString());
        for (const SellOutFile &file : SellOutFiles::all())
            c.fileNames << Q_EmpresaSelecionada.fieldByName(QLatin1String(file.nameColumn)).asString();
        companies.append(c);
    }
    return companies;
}

std::unique_ptr<ExportFile> SellOutRunSteps::writeFile(int index, const SelectedCompany &company, const QDate &data_inicial,
                                                       const QDate &data_final)
{
    requireFolder(company.folder);
    RunStop::throwIfRequested();
    auto file = std::make_unique<ExportFile>(ExportFile::joinPath(company.folder, company.fileNames.at(index)));
    if (m_observer)
        m_observer->fileStarted(file->path());
    ExportFile &out = *file;
    runFileQueries(index, company.code, data_inicial, data_final, [&out](const QString &line) { out.writeLine(line); });
    file->finish();
    return file;
}

int SellOutRunSteps::readFile(int index, const SelectedCompany &company, const QDate &data_inicial, const QDate &data_final)
{
    int lines = 0;
    runFileQueries(index, company.code, data_inicial, data_final, [&lines](const QString &) { ++lines; });
    return lines;
}

void SellOutRunSteps::runFileQueries(int index, int codigo_empresa, const QDate &data_inicial, const QDate &data_final,
                                     const std::function<void(const QString &)> &line)
{
    DbQuery &header = SellOutFiles::all()[size_t(index)].periodHeader ? Q_CabecalhoMovimento : Q_Cabecalho;
    DbQuery &detail = *m_details[size_t(index)];
    const auto closeQueries = qScopeGuard([&] {
        header.close();
        detail.close();
        Q_Fim.close();
    });
    // Header, details and trailer, each query binding the run's parameters it names.
    int lines = 0;
    for (DbQuery *query : {&header, &detail, &Q_Fim}) {
        bindRunParameters(*query, codigo_empresa, data_inicial, data_final);
        query->open();
        adicionar_linhas(*query, line, SellOutFiles::all()[size_t(index)].layout, lines);
        query->close();
    }
}

QString SellOutRunSteps::recordHistory(const QVariant &codigo_empresa, const QString &caminho,
                                       const QDate &data_inicial, const QDate &data_final, bool Automatico,
                                       const QString &mensagem)
{
    // A stop of the process ends the run, not its record: the row is written.
    const DbConnection::StopShield shield(m_connection);
    for (int attempt = 1;; ++attempt) {
        try {
            // The session may be gone since the company began (a server restart, a
            // session ended by a wait limit, or idle while --jobs workers wrote).
            m_connection.reopenIfLost();
            gravar_historico(codigo_empresa, caminho, data_inicial, data_final, Automatico, mensagem);
            return QString();
        } catch (const ModuleError &e) {
            // A stop's cancel sent just before the shield went up may still
            // reach the row's statement: once more, then the error stands.
            if (attempt == 1 && RunStop::requested())
                continue;
            return singleLine(e.message());
        }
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

void SellOutRunSteps::adicionar_linhas(DbQuery &query, const std::function<void(const QString &)> &out, const char *layout,
                                       int &lineNumber)
{
    QString line; // one buffer for every line: its capacity is kept between lines
    const int count = query.fieldCount();
    std::vector<FieldType> types(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        types[size_t(i)] = query.field(i).type();
    for (; !query.eof(); query.next()) {
        RunStop::throwIfRequested(); // the file is discarded, never committed
        ++lineNumber;
        line.resize(0);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                line += QLatin1Char(';');
            const qsizetype start = line.size();
            query.field(i).appendText(line);
            if (types[size_t(i)] == FieldType::Double || types[size_t(i)] == FieldType::Decimal)
                requireNumber(query.field(i), line, start, lineNumber, layout);
            makeRecordValue(line, start);
        }
        out(line);
    }
}

// A computed number the database gives as no number (NaN, Infinity: a
// division by zero in floating point) fails the company, naming where,
// instead of going into the file as text (or a 0) its recipient would read
// as a value. Exact decimals are kept as their digits, so any letter in
// them is no number; a binary floating point is looked at as a value.
void SellOutRunSteps::requireNumber(const DbField &field, const QString &line, qsizetype start, int lineNumber,
                                    const char *layout)
{
    bool number = true;
    if (field.type() == FieldType::Double) {
        const QVariant value = field.value();
        number = value.isNull() || std::isfinite(value.toDouble());
    } else {
        for (qsizetype i = start; i < line.size() && number; ++i)
            number = !line.at(i).isLetter();
    }
    if (!number)
        throw ModuleError(QStringLiteral("O valor calculado \"%1\" da coluna %2 na linha %3 do arquivo %4 não é um número;"
                                         " os arquivos da empresa não foram gravados.")
                              .arg(line.mid(start), field.name())
                              .arg(lineNumber)
                              .arg(QLatin1String(layout)));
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
