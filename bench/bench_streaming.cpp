// Reads every sale item of one company through a unidirectional query shaped
// like the export's (dates already text, computed numbers), turning each value
// into its text form as the export writers do, and prints
// rows, time and the process's peak memory. With --buffered the same rows
// are read into the query's buffer instead, for comparison.
//
//   bench_streaming --db URI --user NAME [--company N] [--buffered]
// Password from NEOGRID_PASSWORD, role password from NEOGRID_ROLE_PASSWORD.

#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "StandInConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sys/resource.h>

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"db", "Database URI.", "URI"},
                       {"user", "Login user.", "NAME"},
                       {"company", "Company code.", "N", "900"},
                       {"buffered", "Read into the buffer instead of streaming."}});
    parser.process(app);
    QTextStream out(stdout);

    try {
        DbConnection connection;
        openStandIn(connection, parser.value("db"), parser.value("user"));
        const long baseline = peakKiB();

        DbQuery q(&connection);
        q.setUniDirectional(!parser.isSet("buffered"));
        q.setSql({QStringLiteral("select 'V' tipo_registro, n.numero_documento, i.codigo_produto, i.quantidade * 1000 quantidade,"),
                  QStringLiteral("       trunc(i.total_item, 2) * 100 valor, to_char(n.data_emissao, 'YYYYMMDD') data_emissao,"),
                  QStringLiteral("       n.cep_dest, trunc(i.cfop) cfop"),
                  QStringLiteral("  from telka_nfe.nota_fiscal n, telka_nfe.item_nota i"),
                  QStringLiteral(" where i.id_nota_fiscal = n.id_nota_fiscal and n.codigo_empresa = :codigo_empresa")});
        q.paramByName(QStringLiteral("codigo_empresa")).setFloat(parser.value("company").toDouble());

        QElapsedTimer timer;
        timer.start();
        q.open();
        qint64 rows = 0;
        qint64 characters = 0;
        for (; !q.eof(); q.next()) {
            QString line;
            for (int i = 0; i < q.fieldCount(); ++i) {
                if (i)
                    line += QLatin1Char(';');
                line += q.field(i).asString();
            }
            characters += line.size();
            ++rows;
        }
        const qint64 ms = timer.elapsed();
        out << QStringLiteral("mode:            %1\n").arg(q.isUniDirectional() ? "unidirectional (streaming)" : "buffered");
        out << QStringLiteral("rows:            %1\n").arg(rows);
        out << QStringLiteral("text produced:   %1 characters\n").arg(characters);
        out << QStringLiteral("time:            %1 s (%2 rows/s)\n").arg(ms / 1000.0, 0, 'f', 2).arg(ms ? rows * 1000 / ms : rows);
        out << QStringLiteral("peak memory:     %1 MB (%2 MB after connecting)\n")
                   .arg(peakKiB() / 1024.0, 0, 'f', 1)
                   .arg(baseline / 1024.0, 0, 'f', 1);
    } catch (const DbError &e) {
        QTextStream(stderr) << "bench_streaming: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
