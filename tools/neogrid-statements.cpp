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

#include "SellOutFiles.h"
#include "SellOutStatements.h"
#include "SqlDialect.h"
#include "StatementCatalog.h"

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

// psql's script of the run's five files as the database's own floor: each
// file's header, detail and trailer statements dumped with COPY into DIR/KIND.
// The run's parameters are psql variables: -v codigo_empresa=N
// -v data_inicial="'YYYY-MM-DD'" -v data_final="'YYYY-MM-DD'".
void printFloor(const SqlDialect &d, const QString &folder)
{
    QList<std::pair<const char *, QStringList>> files;
    for (const SellOutFile &file : SellOutFiles::all())
        files.append({file.layout, file.header(d) + QStringList{QStringLiteral(";")} + file.detail(d)});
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

void printAll(const QVector<StatementCatalog::Entry> &entries)
{
    for (const StatementCatalog::Entry &e : entries)
        print(e.title, e.sql);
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
    printAll(StatementCatalog::run(d));
    if (!parser.isSet("run-only"))
        printAll(StatementCatalog::others(d, parser.isSet("with-role")));
    if (!parser.isSet("run-only") && &d == &SqlDialect::oracle())
        printAll(StatementCatalog::oracleCheck());
    out().flush();
    return 0;
}
