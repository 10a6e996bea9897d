/*
 * Collects SQL text as titled entries without executing it: the statement builders are called with
 * one dialect, and their results are flattened to a single string each. The run's list pairs its
 * queries with column letters, which columnLetters can produce from real field types for
 * comparison. The other list covers the session, screens and search dialog, where sample values
 * stand for what a user would type. Both lists end with INSERT, UPDATE and DELETE texts generated
 * through UpdateSqlBuilder, so a column added to a table's changes must be added to its list here
 * too.
 */
#include "StatementCatalog.h"

#include "DatabaseHelpers.h"
#include "HostObjects.h"
#include "IntegrationStatements.h"
#include "ScreenStatements.h"
#include "SearchStatement.h"
#include "SellOutFiles.h"
#include "SellOutStatements.h"
#include "SqlDialect.h"
#include "StatementClauses.h"
#include "UpdateSqlBuilder.h"

namespace StatementCatalog {

namespace {

// The two overloads let the print lambdas take a builder's result whether it is one string or a
// list of lines; lines are joined with a line feed, so a clause may start on its own line without
// a trailing space before it.
QString joined(const QString &sql) { return sql; }
QString joined(const QStringList &lines) { return lines.join(QLatin1Char('\n')); }

// The generated INSERT, UPDATE and DELETE of a table whose columns are given
// as (name, is key). The UPDATE writes every column but the key, which the
// screens never change; one they send writes those of them that changed.
void addChanges(QVector<Entry> &out, const QString &table, const QVector<QPair<QString, bool>> &columns)
{
    using namespace UpdateSqlBuilder;
    QVector<Column> row;
    for (const auto &c : columns) {
        const ProviderFlags flags = c.second ? ProviderFlags(pfInUpdate | pfInWhere | pfInKey) : ProviderFlags(pfInUpdate | pfInWhere);
        // A key gets the same text, "old", in both value places, so it counts as unchanged and the
        // UPDATE leaves it out of its SET list; the other columns get "new" against "old" and are
        // written. For the history table that means seven columns set and ID_HISTORICO_NEOGRID
        // used only to find the row.
        row.append({c.first, FieldType::String, flags, c.second ? QStringLiteral("old") : QStringLiteral("new"), QStringLiteral("old")});
    }
    out.append({table + QStringLiteral(": inclusão"), build(Kind::Insert, table, row).sql, QString()});
    out.append({table + QStringLiteral(": alteração"), build(Kind::Update, table, row).sql, QString()});
    out.append({table + QStringLiteral(": exclusão"), build(Kind::Delete, table, row).sql, QString()});
}

} // namespace

QVector<Entry> run(const SqlDialect &d)
{
    QVector<Entry> out;
    // The letters default to an empty string, which marks an entry whose result columns are not
    // described.
    const auto print = [&out](const QString &title, const auto &sql, const char *columns = "") { out.append({title, joined(sql), QLatin1String(columns)}); };
    // Appended directly because its letters are built at run time, while print takes a fixed C
    // string. The query returns two leading columns and then one text per sell-out file: with a
    // Count of 5 the letters would be NTTTTTT. A new file lengthens them by itself.
    out.append({QStringLiteral("geração: empresas selecionadas"), joined(SellOutStatements::empresaSelecionada(d)),
                QStringLiteral("NT") + QString(SellOutFiles::Count, QLatin1Char('T'))});
    print(QStringLiteral("geração: cabeçalho"), SellOutStatements::cabecalho(d), "TTT");
    print(QStringLiteral("geração: cabeçalho de movimento"), SellOutStatements::cabecalhoMovimento(d), "TTTT");
    print(QStringLiteral("geração: rodapé"), SellOutStatements::fim(d), "T");
    // Title, SQL and letters come from the file table itself, so a layout added to
    // SellOutFiles::all() appears here without a change.
    for (const SellOutFile &file : SellOutFiles::all())
        print(QStringLiteral("geração: ") + QLatin1String(file.layout), file.detail(d), file.columns);
    print(QStringLiteral("geração: reserva da empresa"), d.takeRunLock());
    print(QStringLiteral("geração: liberação da reserva da empresa"), d.releaseRunLock());
    print(QStringLiteral("geração: colunas do histórico"), SellOutStatements::historico());
    print(QStringLiteral("geração: número do histórico"), HelperStatements::proximoSequencial(d, QLatin1String(HostObjects::HistorySequence)));
    addChanges(out, QLatin1String(HostObjects::HistoryTable),
                {{"ID_HISTORICO_NEOGRID", true}, {"DATA_INTEGRACAO", false}, {"CODIGO_EMPRESA", false}, {"DATA_INICIAL", false},
                 {"DATA_FINAL", false}, {"AUTOMATICO", false}, {"CAMINHO_ARQUIVOS", false}, {"MENSAGEM_INTEGRACAO", false}});
    return out;
}

QVector<Entry> others(const SqlDialect &d, bool withRole)
{
    QVector<Entry> out;
    const auto print = [&out](const QString &title, const auto &sql) { out.append({title, joined(sql), QString()}); };
    // The literal word PASSWORD takes the place of the role password, so no real one enters the
    // catalogue even when the caller asks for this statement.
    if (withRole)
        print(QStringLiteral("sessão: papel"), d.enableRole(QLatin1String(HostObjects::ApplicationRole), QStringLiteral("PASSWORD")));
    print(QStringLiteral("sessão: procedimento de idioma e formatos"), d.callProcedure(QLatin1String(HostObjects::SetNlsParameters)));
    // The argument is the text of a bind placeholder, not a company code; the entry shows the call
    // as it is before a value is bound.
    print(QStringLiteral("sessão: empresa de trabalho"),
         d.callProcedure(QLatin1String(HostObjects::SetEmpresa), {QStringLiteral(":empresa")}));
    // Both lookups go through the same buscaValor builder and differ only in table, column, key
    // and condition. The titles are plain ASCII, which is why QLatin1String is enough to read
    // them.
    for (const auto &[title, lookUp] : {std::pair{"detalhes: nome do fornecedor", IntegrationStatements::nomeFornecedor()},
                                        std::pair{"detalhes: entidade do fornecedor", IntegrationStatements::entidadeFornecedor()}})
        print(QLatin1String(title), HelperStatements::buscaValor(lookUp.table, lookUp.column, lookUp.key, lookUp.condition));
    print(QStringLiteral("auxiliar: ProximoSequencial"),
         HelperStatements::proximoSequencial(d, QLatin1String(HostObjects::EnabledProductSequence)));
    print(QStringLiteral("auxiliar: DataServidor"), HelperStatements::dataServidor(d));
    print(QStringLiteral("auxiliar: EntidadeAtiva"), HelperStatements::entidadeAtiva());
    print(QStringLiteral("telas: empresas do usuário"), ScreenStatements::empresasDoUsuario(d));
    print(QStringLiteral("telas: permissões"), ScreenStatements::permissoesDoUsuario(d));
    print(QStringLiteral("console: empresas"), IntegrationStatements::empresas(d));
    print(QStringLiteral("detalhes: produtos habilitados"), IntegrationStatements::produtos(d));
    print(QStringLiteral("detalhes: histórico"), IntegrationStatements::historico(d));

    // The search dialog: the supplier and product searches, filtered and sorted.
    for (const QString &caller : {IntegrationStatements::pesquisaFornecedores(), IntegrationStatements::pesquisaProdutos()}) {
        // Everything below builds on this unsorted form. A filter has to go in before the sort, so
        // the sorted variants are made from the opened or filtered lines and never from one
        // already sorted.
        const QStringList opened = SearchStatement::wrapped(d, caller, QString()); // as the screens open it: no order field
        print(QStringLiteral("pesquisa: aberta"), opened);
        print(QStringLiteral("pesquisa: ordenada"), StatementClauses::withSearchSort(opened, d.quotedColumn(QStringLiteral("Código"))));
        // Every operator the dialog offers, in each letter case; the column
        // is the user's choice among the result's (here its second).
        using LC = SearchStatement::LetterCase;
        // Each operator yields six entries, three letter cases both unsorted and sorted, on top of
        // the two unfiltered ones. With 4 operators, a search would give 2 + 4 x 6 = 26 entries,
        // and the two searches 52.
        for (const QString &op : SearchStatement::operatorCaptions()) {
            for (const auto &[letterCase, caseName] : {std::pair{LC::Upper, "maiúsculas"}, std::pair{LC::Lower, "minúsculas"},
                                                        std::pair{LC::AsTyped, "como digitado"}}) {
                // The column title and the value x are samples; only the SQL text of the result is
                // used here, so what else whereLine returns does not reach the catalogue.
                const auto where = SearchStatement::whereLine(d, QStringLiteral("Razão Social"), op, QStringLiteral("x"), letterCase);
                const QStringList filtered = StatementClauses::withCondition(opened, where.sql);
                // fromUtf8 is needed because a case name may hold an accent: read as Latin-1, the
                // two bytes of the ú in minúsculas would become two wrong characters.
                const QString variant = QStringLiteral("%1, %2").arg(op, QString::fromUtf8(caseName));
                print(QStringLiteral("pesquisa: filtrada (%1)").arg(variant), filtered);
                print(QStringLiteral("pesquisa: filtrada e ordenada (%1)").arg(variant),
                      StatementClauses::withSearchSort(filtered, d.quotedColumn(QStringLiteral("Código"))));
            }
        }
    }
    // The grid sorts through withGridSort, not the search dialog's withSearchSort, so both ways of
    // adding an order need their own entry.
    print(QStringLiteral("grade de detalhes: ordenada por um título"),
         StatementClauses::withGridSort(IntegrationStatements::produtos(d), d.quotedColumn(QStringLiteral("DESCRICAO"))));
    addChanges(out, QLatin1String(HostObjects::CompanyTable), {{"CODIGO_EMPRESA", true}, {"UTILIZA_INTEGRACAO_NEOGRID", false},
                                                       {"INTEGRACAO_NEOGRID_CAMINHO", false}, {"INTEGRACAO_NEOGRID_FORNEC", false}});
    addChanges(out, QLatin1String(HostObjects::EnabledProductTable), {{"ID_PRODUTO_NEOGRID", true}, {"CODIGO_EMPRESA", false},
                                                              {"SEQUENCIAL_PRODUTO", false}, {"INTEGRACAO_ATIVA", false}});
    return out;
}

// Takes no dialect because both queries read Oracle's own NLS views. The second returns its rows
// by parameter name: NLS_DATE_FORMAT, NLS_LANGUAGE, NLS_NUMERIC_CHARACTERS, then NLS_TERRITORY.
QVector<Entry> oracleCheck()
{
    return {{QStringLiteral("verificação: conjunto de caracteres do banco de dados"),
             QStringLiteral("SELECT value FROM nls_database_parameters WHERE parameter = 'NLS_CHARACTERSET'"), QString()},
            {QStringLiteral("verificação: idioma e formatos da sessão"),
             QStringLiteral("SELECT parameter, value FROM nls_session_parameters"
                            " WHERE parameter IN ('NLS_LANGUAGE', 'NLS_TERRITORY', 'NLS_NUMERIC_CHARACTERS', 'NLS_DATE_FORMAT')"
                            " ORDER BY parameter"),
             QString()}};
}

// Writes one letter per type in the order given, so position in the result matches position in the
// query: a numeric, a String and a Date column give NTD. An empty list gives an empty string.
QString columnLetters(const QVector<FieldType> &types)
{
    QString letters;
    for (const FieldType t : types) {
        if (isNumericType(t))
            letters += QLatin1Char('N');
        else if (t == FieldType::String || t == FieldType::Memo)
            letters += QLatin1Char('T');
        else if (t == FieldType::DateTime || t == FieldType::Date)
            letters += QLatin1Char('D');
        else
            letters += QLatin1Char('?');
    }
    return letters;
}

} // namespace StatementCatalog
