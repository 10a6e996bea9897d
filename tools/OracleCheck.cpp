/*
 * Puts an open Oracle session through a series of checks, printing a line for each and a total at
 * the end. run() turns away other drivers, prints the versions, asks for the character set and
 * session settings, has the catalogue's statements parsed and described, and lastly hands over to
 * RunCheck. Results pass through one lambda, `report`, whose two counts decide the closing line
 * and the exit code. The AVISO lines bypass it, so a warning alone does not fail the check.
 */
#include "OracleCheck.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DriverKind.h"
#include "ModuleError.h"
#include "OracleDriver.h"
#include "OracleStatementCheck.h"
#include "RunCheck.h"
#include "SqlDialect.h"
#include "StatementCatalog.h"
#include "TypeMapping.h"

#include <QTextStream>

namespace OracleCheck {

namespace {

// Keeps a failure on one line of the report even when the database's message spans several:
// "a\r\nb" comes out as "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// What the run lock needs of the login user, named where its lack shows.
QString withLockGrant(const QString &problem, const QString &user)
{
    // Goes by the message text alone, so a problem that does not mention the package passes
    // through unchanged.
    if (!problem.contains(QLatin1String("DBMS_LOCK"), Qt::CaseInsensitive))
        return problem;
    return problem + QStringLiteral(" (a reserva da execução precisa de GRANT EXECUTE ON SYS.DBMS_LOCK TO %1)").arg(user.toUpper());
}

// Character sets that hold the ERP's Portuguese texts (Windows-1252).
bool holdsTheErpsTexts(const QString &charset)
{
    static const QStringList fit{QStringLiteral("AL32UTF8"), QStringLiteral("UTF8"), QStringLiteral("WE8MSWIN1252"),
                                 QStringLiteral("WE8ISO8859P1"), QStringLiteral("WE8ISO8859P15")};
    // Compared in capitals, as the list is written. A set outside the list leads to a warning, not
    // to a failed check.
    return fit.contains(charset.toUpper());
}

// One row's values of a query the check sends, joined by `separator`; throws ModuleError.
QString answer(DbConnection &connection, const QString &sql, const QString &separator)
{
    // Rows are joined by "; ": with "=" as separator, the rows (A, 1) and (B, 2) give "A=1; B=2".
    // No rows give an empty text.
    DbQuery query(&connection);
    query.setSql({sql});
    query.open();
    QStringList rows;
    for (; !query.eof(); query.next()) {
        QStringList values;
        for (int i = 0; i < query.fieldCount(); ++i)
            values << query.field(i).asString();
        rows << values.join(separator);
    }
    return rows.join(QStringLiteral("; "));
}

} // namespace

int run(DbConnection &connection, QTextStream &out, int company, const QDate &day)
{
    // Kinds are compared by address, not by name. This must come before the cast below, which
    // holds only for the standard driver's handle.
    if (&connection.kind() != &DriverKind::standard()) {
        out << "ERRO    --check verifica o Oracle pelo driver " << DriverKind::standard().name() << ", não pelo " << connection.driverName() << "\n";
        return 1;
    }
    dpiConn *session = static_cast<dpiConn *>(connection.driverHandle().value<void *>());
    const SqlDialect &dialect = SqlDialect::oracle();
    const QString client = OracleDriver::clientVersion();
    out << "Cliente Oracle " << client << "\n";
    // Only the major number counts: "19.3.0.0.0" gives 19. A text that does not start with a
    // number gives 0 and so draws the warning.
    if (client.section(QLatin1Char('.'), 0, 0).toInt() < 18) {
        out << "AVISO   O cliente Oracle " << client << " é anterior ao 18 e não tem tempo limite por chamada: "
            << "configure SQLNET.RECV_TIMEOUT no sqlnet.ora do cliente e SQLNET.EXPIRE_TIME no do servidor, "
            << "para que uma rede que parou de responder não segure a exportação\n";
    }
    const QString server = OracleDriver::serverVersion(session);
    out << "Servidor Oracle " << (server.isEmpty() ? QStringLiteral("(versão desconhecida)") : server) << "\n";
    int failed = 0;
    int total = 0;
    // An empty `problem` means the step passed; anything else counts as a failure. Flushing after
    // each line shows the results so far while a slow step is still running.
    const auto report = [&](const QString &title, const QString &problem, const QString &detail) {
        ++total;
        if (problem.isEmpty()) {
            out << "OK      " << title << (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)) << "\n";
        } else {
            ++failed;
            out << "ERRO    " << title << ": " << oneLine(withLockGrant(problem, connection.userName())) << "\n";
        }
        out.flush();
    };
    // Used by position below: entry 0 must be the character set and entry 1 the session settings.
    const QVector<StatementCatalog::Entry> questions = StatementCatalog::oracleCheck();
    // Turns a ModuleError into a failed line, so that one refused question does not end the check.
    // The empty text returned then tells the caller there is no value to judge.
    const auto ask = [&](const StatementCatalog::Entry &entry, const QString &title, const QString &separator) {
        try {
            const QString value = answer(connection, entry.sql, separator);
            report(title, QString(), value);
            return value;
        } catch (const ModuleError &e) {
            report(title, e.message(), QString());
            return QString();
        }
    };
    const QString charset = ask(questions[0], QStringLiteral("banco de dados: conjunto de caracteres"), QString());
    if (charset.compare(QLatin1String("US7ASCII"), Qt::CaseInsensitive) == 0) {
        // Has its own warning because here accented letters are lost for certain; for the other
        // sets outside the list the user is only told to look at a generated file.
        out << "AVISO   O conjunto de caracteres US7ASCII do banco de dados não guarda letras acentuadas: "
            << "os nomes com acento do ERP chegam trocados aos arquivos\n";
    } else if (!charset.isEmpty() && !holdsTheErpsTexts(charset)) {
        out << "AVISO   O conjunto de caracteres " << charset << " do banco de dados não é Unicode nem um dos que guardam "
            << "os textos do ERP (WE8MSWIN1252, WE8ISO8859P1): confira os acentos num arquivo gerado\n";
    }
    ask(questions[1], QStringLiteral("sessão: idioma e formatos"), QStringLiteral("="));

    // The check's own questions are parsed here as well, after having been run above. Each
    // statement adds exactly one line to the total, whichever branch it leaves by.
    for (const auto &entries : {StatementCatalog::run(dialect), StatementCatalog::others(dialect, false), questions}) {
        for (const StatementCatalog::Entry &entry : entries) {
            const OracleStatementCheck::Outcome parsed = OracleStatementCheck::parse(session, entry.sql);
            // Without expected columns there is nothing to compare, so a clean parse is already a
            // pass.
            if (!parsed.error.isEmpty() || entry.columns.isEmpty()) {
                report(entry.title, parsed.error, QString());
                continue;
            }
            const OracleStatementCheck::Outcome described = OracleStatementCheck::describe(session, entry.sql);
            if (!described.error.isEmpty()) {
                report(entry.title, described.error, QString());
                continue;
            }
            QVector<FieldType> types;
            // Judges the type the module would deliver, not the raw database type, since that is
            // what the files are built from.
            for (const QSqlField &column : described.columns)
                types.append(TypeMapping::deliveredType(dialect.classify(column)));
            const QString letters = StatementCatalog::columnLetters(types);
            // Number, order and type of the columns must all agree: for an expected "NTD", both
            // "NDT" and "NT" fail.
            const QString problem = letters == entry.columns
                ? QString()
                : QStringLiteral("as colunas são %1; os arquivos precisam de %2 (N número, T texto, D data)").arg(letters, entry.columns);
            report(entry.title, problem, letters);
        }
    }
    // These steps share the same counts, so a failure in the trial run also changes the exit code.
    RunCheck::run(connection, company, day, [&](const RunCheck::Step &step) { report(step.title, step.problem, step.detail); });
    // With 2 failures in 40 checks this prints "2 de 40 verificações falharam" and the result is
    // 1.
    out << (failed == 0 ? QStringLiteral("%1 verificações, todas aprovadas; nada foi gravado\n").arg(total)
                        : QStringLiteral("%1 de %2 verificações falharam; nada foi gravado\n").arg(failed).arg(total));
    return failed == 0 ? 0 : 1;
}

} // namespace OracleCheck
