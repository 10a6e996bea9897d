// neogrid-export: the automatic generation run, for a scheduler.
//
//   neogrid-export --db NAME --user NAME [--default-company N] [--company N]
//                  [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--jobs N]
//   neogrid-export --db NAME --user NAME --check
//
// --check, for the installer against the user's Oracle: connects, sets the
// session up, reports the client, the server, the character set and the
// session's settings, has Oracle parse every statement of the module and
// describe the run's queries, then runs the run's steps for the company
// (0 or absent: the first a run selects) on the day of --to: its queries
// with their rows, the run lock taken and given back, the history row
// inserted and rolled back. One line each; exits 0 only when all pass; it
// writes no file and leaves no row.
//
// Writes the five sell-out files of the company (0 or absent: every company
// with enabled products) for the period (both dates default to yesterday),
// records each company's history row as automatic, and prints one line per
// company. The password comes from NEOGRID_PASSWORD, or a prompt on a
// terminal; never from the command line. Exit status: 0 when every company
// succeeded, 1 when any failed, a history row could not be written (a
// warning on stderr names the company and the database's message) or the
// run could not start, 2 on bad usage, 130 or 143 when SIGINT (Ctrl+C) or
// SIGTERM stopped it: the company being written then fails, its history
// row says so, and the later companies do not start.

#include "CompanyCode.h"
#include "DbConnection.h"
#include "DeploymentSettings.h"
#include "EventLog.h"
#include "FormatSettings.h"
#include "GlobalLibrary.h"
#include "IntegracaoNeoGridDataModule.h"
#include "ModuleError.h"
#include "OracleCheck.h"
#include "QtTexts.h"
#include "RolePasswordCommand.h"
#include "RunLog.h"
#include "RunStop.h"
#include "StopSignals.h"
#include "Terminal.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>
#include <memory>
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

const char kUsage[] = "uso: neogrid-export --db NOME --user NOME [--default-company N] [--company N] "
                     "[--from AAAA-MM-DD] [--to AAAA-MM-DD] [--jobs N] [--log ARQUIVO] [--check]\n"
                     "     neogrid-export --grava-senha-papel";

int usageError(const QString &message)
{
    err() << "neogrid-export: " << message << "\n" << kUsage << "\n";
    err().flush();
    return 2;
}

// A text of the report on one line, shown as it is stored, whatever it
// holds: C0 controls in caret notation ("^J" for a line break, "^?" for DEL),
// as `cat -v` shows them; C1 controls, the Unicode line and paragraph
// separators and the bidirectional controls (which reorder what a terminal
// shows after them) as "<U+202E>".
QString reportText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool c1 = u >= 0x80 && u <= 0x9f;
        const bool separator = u == 0x2028 || u == 0x2029;
        const bool bidi = (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x200e || u == 0x200f
            || u == 0x061c;
        if (u < 0x20)
            shown += QLatin1Char('^') + QChar(char16_t(u + 0x40));
        else if (u == 0x7f)
            shown += QStringLiteral("^?");
        else if (c1 || separator || bidi)
            shown += QStringLiteral("<U+%1>").arg(QString::number(uint(u), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            shown += c;
    }
    return shown;
}

// Progress on a terminal: the file being written, on one line.
class TerminalProgress : public RunObserver
{
public:
    TerminalProgress(bool enabled, RunLog *log) : m_enabled(enabled), m_log(log) {}
    void fileStarted(const QString &path) override
    {
        if (m_enabled) {
            err() << Terminal::clearLine() << "gravando " << reportText(path);
            err().flush();
        }
    }
    void companyFinished(const CompanyOutcome &outcome) override
    {
        if (m_enabled) {
            err() << Terminal::clearLine();
            err().flush();
        }
        const QString line = QStringLiteral("empresa %1\t%2\t%3")
                                 .arg(reportText(outcome.shownCode()))
                                 .arg(outcome.folder.isEmpty() ? QStringLiteral("(pasta vazia)") : reportText(outcome.folder))
                                 .arg(outcome.succeeded() ? QStringLiteral("ok") : reportText(outcome.message));
        out() << line << "\n";
        if (m_log)
            m_log->line(line);
        if (!outcome.succeeded())
            m_failures << line;
        for (const QString &file : outcome.files)
            out() << "  " << reportText(file) << "\n";
        out().flush();
        for (const QString &warning : outcome.warnings)
            err() << QStringLiteral("neogrid-export: aviso: empresa %1: %2\n").arg(outcome.shownCode(), reportText(warning));
        if (!outcome.historyError.isEmpty()) {
            err() << QStringLiteral("neogrid-export: aviso: empresa %1: o histórico não foi gravado: %2\n")
                         .arg(outcome.shownCode())
                         .arg(reportText(outcome.historyError));
            err().flush();
            m_failures << QStringLiteral("empresa %1: o histórico não foi gravado: %2").arg(outcome.shownCode(), reportText(outcome.historyError));
        }
    }

    /// The report's lines of the companies that failed.
    QStringList failures() const { return m_failures; }

private:
    QStringList m_failures;
    bool m_enabled;
    RunLog *m_log;
};

// Qt's parser words its errors in English: the two it gives, in Portuguese.
QString parseErrorText(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return QStringLiteral("opção desconhecida '%1%2'").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    // "Missing value after '--jobs'." or "Unexpected value after '--help'."
    static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
    const QString text = parser.errorText();
    const QRegularExpressionMatch match = quoted.match(text);
    if (!match.hasMatch())
        return text;
    if (text.startsWith(QLatin1String("Unexpected value")))
        return QStringLiteral("a opção '%1' não aceita valor").arg(match.captured(1));
    return QStringLiteral("falta o valor de '%1'").arg(match.captured(1));
}

QString helpText(const QList<QCommandLineOption> &options)
{
    QString text = QStringLiteral(
        "Gera os arquivos de sell-out NeoGrid das empresas (execução automática) e grava o histórico de cada uma.\n\n");
    text += QLatin1String(kUsage) + QStringLiteral("\n\nOpções:\n");
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char(' ') + option.valueName();
        text += QStringLiteral("  %1  %2\n").arg(left, -30).arg(option.description());
    }
    text += QStringLiteral(
        "\nA senha vem de NEOGRID_PASSWORD ou, num terminal, de uma pergunta; nunca da linha de comando.\n"
        "Saída: 0 quando todas as empresas deram certo; 1 quando alguma falhou, um histórico não foi gravado,\n"
        "a empresa pedida em --company não foi selecionada ou a execução não pôde começar; 2 quando o uso\n"
        "está errado; 130 ou 143 quando Ctrl+C (SIGINT) ou SIGTERM a interrompeu. Com --check: 0 quando todas\n"
        "as verificações passaram, 1 quando alguma falhou ou a conexão falhou.\n");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    Terminal::openMissingStandardStreams(); // before anything opens a descriptor
    QCoreApplication app(argc, argv);
    // The report is ours alone: the drivers' own chatter ("Unable to free
    // statement" after a lost session) stays off stderr; critical messages
    // pass, and what the database server said outside a statement's answer,
    // in the module's words.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        const bool server = context.category && qstrcmp(context.category, "neogrid.server") == 0;
        if (type == QtCriticalMsg || type == QtFatalMsg || (server && type == QtWarningMsg)) {
            // Any thread may log (a worker's session): one whole line per call, as the report's stream encodes it.
            std::fputs(QStringLiteral("neogrid-export: %1\n").arg(message).toUtf8().constData(), stderr);
            std::fflush(stderr);
        }
    });
    // A file-size limit makes a write fail with "File too large" like any
    // other write error, instead of ending the whole run without a word.
    Terminal::reportFileSizeLimitAsWriteError();
    Terminal::reportClosedOutputAsWriteError();
    // The installation's settings, once: the driver, the waits' limits.
    const DeploymentSettings settings = DeploymentSettings::fromEnvironment();
    QCommandLineParser parser;
    const QList<QCommandLineOption> options{
        {QStringLiteral("db"), QStringLiteral("Banco de dados (no QPSQL também uma URI postgresql://)."), QStringLiteral("NOME")},
        {QStringLiteral("user"), QStringLiteral("Usuário do banco de dados."), QStringLiteral("NOME")},
        {QStringLiteral("default-company"), QStringLiteral("Empresa de trabalho da sessão."), QStringLiteral("N")},
        {QStringLiteral("company"), QStringLiteral("Empresa a exportar; 0 ou ausente: todas as empresas com produtos habilitados."),
         QStringLiteral("N")},
        {QStringLiteral("from"), QStringLiteral("Primeiro dia do período (padrão: ontem)."), QStringLiteral("AAAA-MM-DD")},
        {QStringLiteral("to"), QStringLiteral("Último dia do período (padrão: ontem)."), QStringLiteral("AAAA-MM-DD")},
        {QStringLiteral("jobs"), QStringLiteral("Sessões de banco de dados trabalhando ao mesmo tempo (padrão 1)."), QStringLiteral("N")},
        {QStringLiteral("log"), QStringLiteral("Acrescenta o relatório da execução a ARQUIVO: uma linha por empresa e o código de saída,"
                                      " com data e hora (para as execuções agendadas)."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("check"), QStringLiteral("Verifica a instalação no Oracle, sem gravar nada: cada comando do módulo e, para a empresa"
                                        " (--company) no dia de --to, as consultas da geração, a reserva e o histórico (desfeito); e sai.")},
        {QStringLiteral("grava-senha-papel"), QStringLiteral("Grava neste computador, cifrada, a senha do papel TELKA_USER que o módulo no ERP"
                                                    " e esta ferramenta usam sem NEOGRID_ROLE_PASSWORD (Windows, como administrador):"
                                                    " pedida no terminal ou lida da entrada padrão; e sai.")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra esta ajuda.")},
    };
    parser.addOptions(options);
    if (!parser.parse(app.arguments()))
        return usageError(parseErrorText(parser)); // read from the parser's English, before Qt's catalogue
    // Qt's own words in the report (a file's error reason) in Portuguese: Qt's
    // folder on Linux, the package's "translations" folder (qt.conf) on Windows.
    QtTexts::install(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (parser.isSet(QStringLiteral("help"))) {
        out() << helpText(options);
        return 0;
    }
    for (const QCommandLineOption &option : options) {
        if (!option.valueName().isEmpty() && parser.values(option).size() > 1)
            return usageError(QStringLiteral("--%1 dado mais de uma vez").arg(option.names().constLast()));
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("argumento inesperado '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(QStringLiteral("grava-senha-papel"))) {
        if (parser.optionNames().size() > 1)
            return usageError(QStringLiteral("--grava-senha-papel não se combina com outras opções"));
        return RolePasswordCommand::run(out(), err());
    }
    if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("user")))
        return usageError(QStringLiteral("--db e --user são obrigatórios"));
    const QString addressProblem = DbConnection::databaseNameProblem(settings.driver, parser.value(QStringLiteral("db")));
    if (!addressProblem.isEmpty())
        return usageError(QStringLiteral("--db: %1").arg(addressProblem));

    const QDate yesterday = QDate::currentDate().addDays(-1);
    auto date = [&parser, &yesterday](const char *option, QDate *result) {
        if (!parser.isSet(QLatin1String(option))) {
            *result = yesterday;
            return true;
        }
        // Four-digit years only: "-4713-01-01" is a date to Qt, not to the database.
        static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        const QString text = parser.value(QLatin1String(option));
        *result = form.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
        return result->isValid() && result->year() >= 1;
    };
    QDate from;
    QDate to;
    // Dates only: "2026-12-01T10:00" is no date.
    if (!date("from", &from))
        return usageError(QStringLiteral("--from '%1' não é uma data AAAA-MM-DD").arg(parser.value(QStringLiteral("from"))));
    if (!date("to", &to))
        return usageError(QStringLiteral("--to '%1' não é uma data AAAA-MM-DD").arg(parser.value(QStringLiteral("to"))));
    // --check runs one day, --to's: --from plays no part there.
    if (to < from && !parser.isSet(QStringLiteral("check")))
        return usageError(QStringLiteral("a data final %1 é anterior à data inicial %2")
                              .arg(to.toString(Qt::ISODate), from.toString(Qt::ISODate)));
    int company = 0;
    for (const char *option : {"company", "default-company"}) {
        if (!parser.isSet(QLatin1String(option)))
            continue;
        const QString text = parser.value(QLatin1String(option));
        const std::optional<int> code = CompanyCode::fromDigits(text);
        if (!code)
            return usageError(QStringLiteral("--%1 '%2' não é um código de empresa (0 a %3)")
                                  .arg(QLatin1String(option), text)
                                  .arg(CompanyCode::Max));
        if (qstrcmp(option, "company") == 0)
            company = *code;
    }

    int jobs = 1;
    if (parser.isSet(QStringLiteral("jobs"))) {
        bool ok = false;
        jobs = parser.value(QStringLiteral("jobs")).toInt(&ok);
        if (!ok || jobs < 1 || jobs > 32)
            return usageError(QStringLiteral("--jobs '%1' não é um número de 1 a 32").arg(parser.value(QStringLiteral("jobs"))));
    }

    QString password = qEnvironmentVariable("NEOGRID_PASSWORD");
    if (password.isEmpty() && Terminal::isTerminal(stdin))
        password = Terminal::promptPassword();

    FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale::system()));
    StopSignals::install();
    const auto ended = qScopeGuard([] { StopSignals::runEnded(); });
    // A run that a signal stopped says so and ends with the shell's status for it.
    std::unique_ptr<RunLog> log;
    if (parser.isSet(QStringLiteral("log"))) {
        try {
            log = std::make_unique<RunLog>(parser.value(QStringLiteral("log")));
        } catch (const ModuleError &e) {
            return usageError(e.message());
        }
    }
    TerminalProgress progress(Terminal::isTerminal(stderr), log.get());
    QString runError; // what ended the run outside its companies' lines
    // Every way out of the run leaves its exit code in the log; a failed run
    // also leaves one entry in Windows' event log, for monitoring tools.
    auto finish = [&](int status) {
        if (status != 0) {
            // The database's address is left out: a libpq URI may hold a password.
            QStringList lines{QStringLiteral("neogrid-export terminou com código de saída %1 (usuário %2).")
                                  .arg(status)
                                  .arg(reportText(parser.value(QStringLiteral("user"))))};
            lines += progress.failures();
            if (!runError.isEmpty())
                lines << runError;
            const QString warning = EventLog::reportFailedRun(lines.join(QLatin1Char('\n')));
            if (!warning.isEmpty()) {
                err() << "neogrid-export: aviso: " << warning << "\n";
                err().flush();
                if (log)
                    log->line(QStringLiteral("aviso: ") + warning);
            }
        }
        if (log)
            log->line(QStringLiteral("fim da execução: código de saída %1").arg(status));
        return status;
    };
    auto stopped = [&] {
        runError = RunStop::message();
        err() << "neogrid-export: " << runError << "\n";
        err().flush();
        return finish(StopSignals::exitStatus());
    };
    try {
        TGlobal_Library session(settings);
        DbConnection &connection = session.DBXConnection();
        connection.setDatabaseName(parser.value(QStringLiteral("db")));
        connection.setUserName(parser.value(QStringLiteral("user")));
        connection.setPassword(password);
        if (parser.isSet(QStringLiteral("default-company")))
            connection.setParam(QStringLiteral("DEFAULT COMPANY"), parser.value(QStringLiteral("default-company")));
        connection.open();
        if (parser.isSet(QStringLiteral("check")))
            return OracleCheck::run(connection, out(), company, to);

        TF_IntegracaoNeoGridDataModule run(connection);
        run.setObserver(&progress);
        run.setJobs(jobs);
        const QVector<CompanyOutcome> outcomes = run.gerar_arquivos(company, from, to, true);
        if (!run.jobsNote().isEmpty()) {
            err() << "neogrid-export: aviso: " << reportText(run.jobsNote()) << "\n";
            err().flush();
        }
        if (run.interrupted())
            return stopped();
        if (RunStop::requested()) {
            // Everything was written and recorded: the exit says what the history says.
            err() << "neogrid-export: " << RunStop::arrivedAfterTheEnd() << "\n";
            err().flush();
        }
        if (outcomes.isEmpty() && company != 0) {
            // A company named on the command line that runs nothing is a failure a scheduler must see.
            runError = QStringLiteral("a empresa %1 não foi selecionada: ela não existe ou não tem produtos habilitados para a integração NeoGrid")
                           .arg(company);
            err() << "neogrid-export: " << runError << "\n";
            return finish(1);
        }
        if (outcomes.isEmpty())
            out() << "nenhuma empresa com produtos habilitados foi selecionada\n";
        // A missing history row fails the run for a scheduler too, though the files stand.
        for (const CompanyOutcome &o : outcomes) {
            if (!o.succeeded() || !o.historyError.isEmpty())
                return finish(1);
        }
        return finish(0);
    } catch (...) {
        // Whatever ends the run (a refused thread included) ends it with its
        // message and exit 1, never the C++ runtime's abort.
        if (RunStop::requested())
            return stopped();
        // One line: the module's sentence, then the client's text as its cause.
        QString message = failureText(std::current_exception()).simplified();
        if (password.isEmpty() && !Terminal::isTerminal(stdin))
            message += QStringLiteral(" Sem terminal a senha não pode ser pedida: informe-a em NEOGRID_PASSWORD.");
        err() << "neogrid-export: " << message << "\n";
        if (log)
            log->line(QStringLiteral("erro: ") + message);
        runError = message;
        return finish(1);
    }
}
