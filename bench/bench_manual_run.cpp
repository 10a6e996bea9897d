// The manual run of the period dialog, without its screen: the data module's
// run for one company and period with the dialog's arguments (a manual run,
// history row and all), on a session opened as the module opens its own.
// Prints the seconds it took; exits 1 when the company failed.
//
//   bench_manual_run --db URI --user NAME --company N --from YYYY-MM-DD --to YYYY-MM-DD
// Password from NEOGRID_PASSWORD.

#include "CompanyOutcome.h"
#include "DbConnection.h"
#include "FormatSettings.h"
#include "GlobalLibrary.h"
#include "IntegracaoNeoGridDataModule.h"
#include "ModuleError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"db", "Database URI.", "URI"},
                       {"user", "Login user.", "NAME"},
                       {"company", "Company code.", "N", "900"},
                       {"from", "First day.", "YYYY-MM-DD"},
                       {"to", "Last day.", "YYYY-MM-DD"}});
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QDate from = QDate::fromString(parser.value("from"), Qt::ISODate);
    const QDate to = QDate::fromString(parser.value("to"), Qt::ISODate);
    if (!from.isValid() || !to.isValid()) {
        err << "bench_manual_run: --from and --to are dates (YYYY-MM-DD)\n";
        return 2;
    }

    FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale::system()));
    try {
        TGlobal_Library session(DeploymentSettings::fromEnvironment());
        DbConnection &connection = session.DBXConnection();
        connection.setDatabaseName(parser.value("db"));
        connection.setUserName(parser.value("user"));
        connection.setPassword(qEnvironmentVariable("NEOGRID_PASSWORD"));
        connection.open();

        QElapsedTimer timer;
        timer.start();
        TF_IntegracaoNeoGridDataModule run(connection); // the closing message is not timed
        const QVector<CompanyOutcome> outcomes = run.gerar_arquivos(parser.value("company").toInt(), from, to, false);
        const double seconds = timer.nsecsElapsed() / 1e9;
        for (const CompanyOutcome &o : outcomes) {
            if (!o.succeeded() || !o.historyError.isEmpty()) {
                err << "bench_manual_run: company " << o.codigoEmpresa << ": " << o.message << o.historyError << "\n";
                return 1;
            }
        }
        out << QString::number(seconds, 'f', 3) << "\n";
        return 0;
    } catch (const ModuleError &e) {
        err << "bench_manual_run: " << e.message() << "\n";
        return 1;
    }
}
