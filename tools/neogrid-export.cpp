// neogrid-export: the automatic generation run, for a scheduler.
//
//   neogrid-export --db NAME --user NAME [--default-company N] [--company N]
//                  [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--jobs N]
//
// Writes the five sell-out files of the company (0 or absent: every company
// with enabled products) for the period (both dates default to yesterday),
// records each company's history row as automatic, and prints one line per
// company. The password comes from NEOGRID_PASSWORD, or a prompt on a
// terminal; never from the command line. Exit status: 0 when every company
// succeeded, 1 when any failed, a history row could not be written (a
// warning on stderr names the company and the database's message) or the
// run could not start, 2 on bad usage.

#include "DbConnection.h"
#include "FormatSettings.h"
#include "GlobalLibrary.h"
#include "IntegracaoNeoGridDataModule.h"
#include "ModuleError.h"
#include "ParallelRun.h"
#include "Terminal.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usageError(const QString &message)
{
    err() << "neogrid-export: " << message << "\n"
          << "usage: neogrid-export --db NAME --user NAME [--default-company N] [--company N] "
             "[--from YYYY-MM-DD] [--to YYYY-MM-DD] [--jobs N]\n";
    err().flush();
    return 2;
}

// Progress on a terminal: the file being written, on one line.
class TerminalProgress : public RunObserver
{
public:
    explicit TerminalProgress(bool enabled) : m_enabled(enabled) {}
    void fileStarted(const QString &path) override
    {
        if (m_enabled) {
            err() << Terminal::clearLine() << "writing " << path;
            err().flush();
        }
    }
    void companyFinished(const CompanyOutcome &outcome) override
    {
        if (m_enabled) {
            err() << Terminal::clearLine();
            err().flush();
        }
        out() << QStringLiteral("empresa %1\t%2\t%3\n")
                     .arg(outcome.codigoEmpresa)
                     .arg(outcome.folder.isEmpty() ? QStringLiteral("(pasta vazia)") : outcome.folder)
                     .arg(outcome.succeeded() ? QStringLiteral("ok") : outcome.message);
        for (const QString &file : outcome.files)
            out() << "  " << file << "\n";
        out().flush();
        if (!outcome.historyError.isEmpty()) {
            err() << QStringLiteral("neogrid-export: warning: empresa %1: the history row was not written: %2\n")
                         .arg(outcome.codigoEmpresa)
                         .arg(outcome.historyError);
            err().flush();
        }
    }

private:
    bool m_enabled;
};

// A company code as digits alone ("-0", "+1", "1.0", "nan" are none).
std::optional<int> companyCode(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The report is ours alone: the drivers' own chatter ("Unable to free
    // statement" after a lost session) stays off stderr; critical messages pass.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            err() << "neogrid-export: " << message << "\n";
    });
    // A file-size limit makes a write fail with "File too large" like any
    // other write error, instead of ending the whole run without a word.
    Terminal::reportFileSizeLimitAsWriteError();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the NeoGrid sell-out files (automatic run)."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("Database (for QPSQL also a postgresql:// URI)."), QStringLiteral("NAME")},
        {QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("NAME")},
        {QStringLiteral("default-company"), QStringLiteral("Working company of the session."), QStringLiteral("N")},
        {QStringLiteral("company"), QStringLiteral("Company to export; 0 or absent: every company with enabled products."), QStringLiteral("N")},
        {QStringLiteral("from"), QStringLiteral("First day of the period (default: yesterday)."), QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("to"), QStringLiteral("Last day of the period (default: yesterday)."), QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("jobs"), QStringLiteral("Database sessions working at once (default 1)."), QStringLiteral("N")},
    });
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("user")))
        return usageError(QStringLiteral("--db and --user are required"));

    const QDate yesterday = QDate::currentDate().addDays(-1);
    auto date = [&parser, &yesterday](const char *option, QDate *result) {
        if (!parser.isSet(QLatin1String(option))) {
            *result = yesterday;
            return true;
        }
        *result = QDate::fromString(parser.value(QLatin1String(option)), QStringLiteral("yyyy-MM-dd"));
        return result->isValid();
    };
    QDate from;
    QDate to;
    // Dates only: "2026-12-01T10:00" is no date.
    if (!date("from", &from))
        return usageError(QStringLiteral("--from '%1' is not a date YYYY-MM-DD").arg(parser.value(QStringLiteral("from"))));
    if (!date("to", &to))
        return usageError(QStringLiteral("--to '%1' is not a date YYYY-MM-DD").arg(parser.value(QStringLiteral("to"))));
    if (to < from)
        return usageError(QStringLiteral("the final date %1 is before the initial date %2")
                              .arg(to.toString(Qt::ISODate), from.toString(Qt::ISODate)));
    int company = 0;
    for (const char *option : {"company", "default-company"}) {
        if (!parser.isSet(QLatin1String(option)))
            continue;
        const QString text = parser.value(QLatin1String(option));
        const std::optional<int> code = companyCode(text);
        if (!code)
            return usageError(QStringLiteral("--%1 '%2' is not a company code (0 to %3)")
                                  .arg(QLatin1String(option), text)
                                  .arg(TGlobal_Library::MaxCompanyCode));
        if (qstrcmp(option, "company") == 0)
            company = *code;
    }

    int jobs = 1;
    if (parser.isSet(QStringLiteral("jobs"))) {
        bool ok = false;
        jobs = parser.value(QStringLiteral("jobs")).toInt(&ok);
        if (!ok || jobs < 1 || jobs > 32)
            return usageError(QStringLiteral("--jobs '%1' is not a number from 1 to 32").arg(parser.value(QStringLiteral("jobs"))));
    }

    QString password = qEnvironmentVariable("NEOGRID_PASSWORD");
    if (password.isEmpty() && Terminal::isTerminal(stdin))
        password = Terminal::promptPassword();

    FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale::system()));
    try {
        TGlobal_Library session;
        DbConnection &connection = session.DBXConnection();
        connection.setDatabaseName(parser.value(QStringLiteral("db")));
        connection.setUserName(parser.value(QStringLiteral("user")));
        connection.setPassword(password);
        if (parser.isSet(QStringLiteral("default-company")))
            connection.setParam(QStringLiteral("DEFAULT COMPANY"), parser.value(QStringLiteral("default-company")));
        connection.open();

        TerminalProgress progress(Terminal::isTerminal(stderr));
        QVector<CompanyOutcome> outcomes;
        if (jobs > 1) {
            ParallelRun run(connection, jobs);
            run.setObserver(&progress);
            outcomes = run.gerar_arquivos(company, from, to);
        } else {
            TF_IntegracaoNeoGridDataModule run(connection, nullptr);
            run.setObserver(&progress);
            outcomes = run.gerar_arquivos(company, from, to, true);
        }
        if (outcomes.isEmpty())
            out() << "no company with enabled products was selected\n";
        // A missing history row fails the run for a scheduler too, though the files stand.
        for (const CompanyOutcome &o : outcomes) {
            if (!o.succeeded() || !o.historyError.isEmpty())
                return 1;
        }
        return 0;
    } catch (const ModuleError &e) {
        err() << "neogrid-export: " << e.message() << "\n";
        return 1;
    }
}
