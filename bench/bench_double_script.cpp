// Writes the Oracle client double's script for one company's automatic run
// from the PostgreSQL stand-in: every statement of the run as Oracle's
// dialect writes it, answered with the stand-in's rows for it
// (tests/oracle/DoubleScript). bench/oracle.sh runs neogrid-export with the
// ORACLE driver through the double on it.
//
//   bench_double_script --db URI --user NAME --company N --from YYYY-MM-DD --to YYYY-MM-DD --out FILE
// Password from NEOGRID_PASSWORD, role password from NEOGRID_ROLE_PASSWORD.

#include "DbConnection.h"
#include "DoubleScript.h"
#include "ModuleError.h"
#include "StandInConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"db", "Database URI.", "URI"},
                       {"user", "Login user.", "NAME"},
                       {"company", "Company code.", "N", "900"},
                       {"from", "First day.", "YYYY-MM-DD"},
                       {"to", "Last day.", "YYYY-MM-DD"},
                       {"out", "The script file.", "FILE"}});
    parser.process(app);
    QTextStream err(stderr);
    const QDate from = QDate::fromString(parser.value("from"), Qt::ISODate);
    const QDate to = QDate::fromString(parser.value("to"), Qt::ISODate);
    if (!from.isValid() || !to.isValid() || parser.value("out").isEmpty()) {
        err << "bench_double_script: --from, --to and --out are required\n";
        return 2;
    }
    try {
        DbConnection connection;
        openStandIn(connection, parser.value("db"), parser.value("user"));
        const int company = parser.value("company").toInt();
        QFile out(parser.value("out"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err << "bench_double_script: " << out.errorString() << "\n";
            return 1;
        }
        out.write(DoubleScript::forRun(connection, {{{"codigo_empresa", company}, {"data_inicial", from}, {"data_final", to}}}));
        return out.flush() ? 0 : 1;
    } catch (const ModuleError &e) {
        err << "bench_double_script: " << e.message() << "\n";
        return 1;
    }
}
