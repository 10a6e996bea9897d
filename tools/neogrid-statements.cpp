// neogrid-statements: every statement the module sends, as one dialect
// writes it, each followed by a line holding "/" alone (as SQL*Plus reads
// scripts). With --dialect oracle it is what runs against the host's
// database, for a grammar check without an Oracle server; with --run-only
// only the generation run's statements (the benchmark's floor).
//
//   neogrid-statements --dialect oracle|postgres [--run-only]
//
// Leaves out the session's "SET ROLE ... IDENTIFIED BY" (it carries the role
// password; PL/SQL grammars lack the statement) unless --with-role is given.

#include "DatabaseHelpers.h"
#include "HostObjects.h"
#include "IntegrationStatements.h"
#include "ScreenStatements.h"
#include "SearchStatement.h"
#include "SellOutStatements.h"
#include "SqlDialect.h"
#include "StatementClauses.h"
#include "UpdateSqlBuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void print(const QString &comment, const QString &sql)
{
    out() << "-- " << comment << "\n" << sql << "\n/\n";
}

void print(const QString &comment, const QStringList &lines)
{
    print(comment, lines.join(QLatin1Char('\n')));
}

// The generated INSERT, UPDATE and DELETE of a table whose columns are given as (name, is key).
void emitChanges(const QString &table, const QVector<QPair<QString, bool>> &columns)
{
    using namespace UpdateSqlBuilder;
    QVector<Column> row;
    for (const auto &c : columns) {
        const ProviderFlags flags = c.second ? ProviderFlags(pfInUpdate | pfInWhere | pfInKey) : ProviderFlags(pfInUpdate | pfInWhere);
        row.append({c.first, FieldType::String, flags, QStringLiteral("new"), QStringLiteral("old")});
    }
    print(table + QLatin1String(" insert"), build(Kind::Insert, table, row).sql);
    print(table + QLatin1String(" update"), build(Kind::Update, table, row).sql);
    print(table + QLatin1String(" delete"), build(Kind::Delete, table, row).sql);
}

// psql's script of the run's five files as the database's own floor: each
// file's header, detail and trailer statements dumped with COPY into DIR/KIND.
// The run's parameters are psql variables: -v codigo_empresa=N
// -v data_inicial="'YYYY-MM-DD'" -v data_final="'YYYY-MM-DD'".
void printFloor(const SqlDialect &d, const QString &folder)
{
    const QList<std::pair<const char *, QStringList>> files{
        {"CADPROD", SellOutStatements::cabecalho(d) + QStringList{QStringLiteral(";")} + SellOutStatements::produto(d)},
        {"CADSITE", SellOutStatements::cabecalho(d) + QStringList{QStringLiteral(";")} + SellOutStatements::cds(d)},
        {"POSESTQ", SellOutStatements::cabecalhoMovimento(d) + QStringList{QStringLiteral(";")} + SellOutStatements::posicaoEstoque(d)},
        {"SELLOUT", SellOutStatements::cabecalhoMovimento(d) + QStringList{QStringLiteral(";")} + SellOutStatements::vendas(d)},
        {"PDVS", SellOutStatements::cabecalho(d) + QStringList{QStringLiteral(";")} + SellOutStatements::clientes(d)},
    };
    // Parameter names are case-blind to the module and case-sensitive to psql.
    QSet<QString> spellings;
    static const QRegularExpression parameter(QStringLiteral("(?<!:):([A-Za-z_][A-Za-z0-9_]*)"));
    for (const auto &file : files) {
        auto it = parameter.globalMatch(file.second.join(QLatin1Char('\n')));
        while (it.hasNext())
            spellings.insert(it.next().captured(1));
    }
    for (const QString &name : spellings) {
        if (name != name.toLower())
            out() << "\\set " << name << " :" << name.toLower() << "\n";
    }
    for (const auto &[kind, lines] : files) {
        out() << "\\o " << folder << '/' << kind << ".txt\n";
        const QString text = lines.join(QLatin1Char('\n'));
        for (const QString &statement : text.split(QStringLiteral("\n;\n")))
            out() << "COPY (\n" << statement << "\n) TO STDOUT;\n";
        out() << "COPY (\n" << SellOutStatements::fim(d).join(QLatin1Char('\n')) << "\n) TO STDOUT;\n";
    }
    out() << "\\o\n";
}

void emitRun(const SqlDialect &d)
{
    print(QStringLiteral("run: selected companies"), SellOutStatements::empresaSelecionada(d));
    print(QStringLiteral("run: header"), SellOutStatements::cabecalho(d));
    print(QStringLiteral("run: header of movements"), SellOutStatements::cabecalhoMovimento(d));
    print(QStringLiteral("run: trailer"), SellOutStatements::fim(d));
    print(QStringLiteral("run: CADPROD"), SellOutStatements::produto(d));
    print(QStringLiteral("run: CADSITE"), SellOutStatements::cds(d));
    print(QStringLiteral("run: POSESTQ"), SellOutStatements::posicaoEstoque(d));
    print(QStringLiteral("run: SELLOUT"), SellOutStatements::vendas(d));
    print(QStringLiteral("run: PDVS"), SellOutStatements::clientes(d));
    print(QStringLiteral("run: take the company's run lock"), d.takeRunLock());
    print(QStringLiteral("run: release the company's run lock"), d.releaseRunLock());
    print(QStringLiteral("run: history row's columns"), SellOutStatements::historico());
    print(QStringLiteral("run: history id"), HelperStatements::proximoSequencial(d, QLatin1String(HostObjects::HistorySequence)));
    emitChanges(QLatin1String(HostObjects::HistoryTable),
                {{"ID_HISTORICO_NEOGRID", true}, {"DATA_INTEGRACAO", false}, {"CODIGO_EMPRESA", false}, {"DATA_INICIAL", false},
                 {"DATA_FINAL", false}, {"AUTOMATICO", false}, {"CAMINHO_ARQUIVOS", false}, {"MENSAGEM_INTEGRACAO", false}});
}

void emitEverythingElse(const SqlDialect &d, bool withRole)
{
    if (withRole)
        print(QStringLiteral("session: role"), d.enableRole(QLatin1String(HostObjects::ApplicationRole), QStringLiteral("PASSWORD")));
    print(QStringLiteral("session: national-language settings"), d.callProcedure(QLatin1String(HostObjects::SetNlsParameters)));
    print(QStringLiteral("session: working company"),
         d.callProcedure(QLatin1String(HostObjects::SetEmpresa), {QStringLiteral(":empresa")}));
    print(QStringLiteral("helper: BuscaValor"), HelperStatements::buscaValor(QStringLiteral("TELKA_MAT.FORNECEDOR"),
                                                                            QStringLiteral("Razao_social"),
                                                                            QStringLiteral("CODIGO_FORNECEDOR"), QString()));
    print(QStringLiteral("helper: BuscaValor with a condition"),
         HelperStatements::buscaValor(QStringLiteral("TELKA_MAT.FORNECEDOR"), QStringLiteral("id_entidade"),
                                      QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("id_entidade is not null")));
    print(QStringLiteral("helper: ProximoSequencial"),
         HelperStatements::proximoSequencial(d, QLatin1String(HostObjects::EnabledProductSequence)));
    print(QStringLiteral("helper: DataServidor"), HelperStatements::dataServidor(d));
    print(QStringLiteral("helper: EntidadeAtiva"), HelperStatements::entidadeAtiva());
    print(QStringLiteral("screens: companies of the user"), ScreenStatements::empresasDoUsuario(d));
    print(QStringLiteral("screens: permissions"), ScreenStatements::permissoesDoUsuario(d));
    print(QStringLiteral("console: companies"), IntegrationStatements::empresas(d));
    print(QStringLiteral("settings: enabled products"), IntegrationStatements::produtos(d));
    print(QStringLiteral("settings: history"), IntegrationStatements::historico(d));

    // The search dialog: the supplier and product searches, filtered and sorted.
    for (const QString &caller : {IntegrationStatements::pesquisaFornecedores(), IntegrationStatements::pesquisaProdutos(123)}) {
        const QStringList opened = SearchStatement::wrapped(d, caller, QStringLiteral("Código"));
        print(QStringLiteral("search: opened"), opened);
        using LC = SearchStatement::LetterCase;
        for (const auto &[op, letterCase] : {std::pair{"Iniciado", LC::Upper}, std::pair{"Contendo", LC::Lower},
                                             std::pair{"Finalizado", LC::AsTyped}, std::pair{"<=", LC::AsTyped}}) {
            const auto where = SearchStatement::whereLine(d, QStringLiteral("Razão Social"), QLatin1String(op), QStringLiteral("x"),
                                                          letterCase);
            const QStringList filtered = StatementClauses::withCondition(opened, where.sql);
            print(QStringLiteral("search: filtered (%1)").arg(QLatin1String(op)), filtered);
            print(QStringLiteral("search: filtered and sorted"), StatementClauses::withSearchSort(filtered, d.quotedColumn(QStringLiteral("CGC"))));
        }
    }
    print(QStringLiteral("detail grid: sorted by a title"),
         StatementClauses::withGridSort(IntegrationStatements::produtos(d), d.quotedColumn(QStringLiteral("DESCRICAO"))));
    emitChanges(QStringLiteral("telka_fis.empresa"), {{"CODIGO_EMPRESA", true}, {"UTILIZA_INTEGRACAO_NEOGRID", false},
                                                       {"INTEGRACAO_NEOGRID_CAMINHO", false}, {"INTEGRACAO_NEOGRID_FORNEC", false}});
    emitChanges(QStringLiteral("telka_ven.produto_neogrid"), {{"ID_PRODUTO_NEOGRID", true}, {"CODIGO_EMPRESA", false},
                                                              {"SEQUENCIAL_PRODUTO", false}, {"INTEGRACAO_ATIVA", false}});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints every statement of the module as a dialect writes it."));
    parser.addHelpOption();
    parser.addOptions({{"dialect", "oracle or postgres.", "NAME"},
                       {"run-only", "Only the generation run's statements."},
                       {"with-role", "Also the statement that enables the role (its password shown as PASSWORD)."},
                       {"psql-floor", "A psql script that dumps the run's files with COPY into DIR (the benchmark's floor).", "DIR"}});
    parser.process(app);
    const QString dialect = parser.value("dialect");
    if (dialect != QLatin1String("oracle") && dialect != QLatin1String("postgres")) {
        QTextStream(stderr) << "neogrid-statements: --dialect oracle|postgres is required\n";
        return 2;
    }
    const SqlDialect &d = dialect == QLatin1String("oracle") ? SqlDialect::oracle() : SqlDialect::postgres();
    if (parser.isSet("psql-floor")) {
        printFloor(d, parser.value("psql-floor"));
        out().flush();
        return 0;
    }
    emitRun(d);
    if (!parser.isSet("run-only"))
        emitEverythingElse(d, parser.isSet("with-role"));
    out().flush();
    return 0;
}
