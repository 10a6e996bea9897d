#include "OracleCheck.h"

#include "DbConnection.h"
#include "OracleDriver.h"
#include "OracleStatementCheck.h"
#include "SqlDialect.h"
#include "StatementCatalog.h"
#include "TypeMapping.h"

#include <QTextStream>

namespace OracleCheck {

namespace {

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

int run(DbConnection &connection, QTextStream &out)
{
    if (connection.driverName() != OracleDriver::name()) {
        out << "ERRO    --check verifica o Oracle pelo driver " << OracleDriver::name() << ", não pelo " << connection.driverName() << "\n";
        return 1;
    }
    dpiConn *session = static_cast<dpiConn *>(connection.driverHandle().value<void *>());
    const SqlDialect &dialect = SqlDialect::oracle();
    const QString client = OracleDriver::clientVersion();
    out << "Cliente Oracle " << client << "\n";
    if (client.section(QLatin1Char('.'), 0, 0).toInt() < 18) {
        out << "AVISO   O cliente Oracle " << client << " é anterior ao 18 e não tem tempo limite por chamada: "
            << "configure SQLNET.RECV_TIMEOUT no sqlnet.ora do cliente e SQLNET.EXPIRE_TIME no do servidor, "
            << "para que uma rede que parou de responder não segure a exportação\n";
    }
    int failed = 0;
    int total = 0;
    const auto report = [&](const QString &title, const QString &problem, const QString &detail) {
        ++total;
        if (problem.isEmpty()) {
            out << "OK      " << title << (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)) << "\n";
        } else {
            ++failed;
            out << "ERRO    " << title << ": " << oneLine(problem) << "\n";
        }
        out.flush();
    };
    for (const auto &entries : {StatementCatalog::run(dialect), StatementCatalog::others(dialect, false)}) {
        for (const StatementCatalog::Entry &entry : entries) {
            const OracleStatementCheck::Outcome parsed = OracleStatementCheck::parse(session, entry.sql);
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
            for (const QSqlField &column : described.columns)
                types.append(TypeMapping::deliveredType(dialect.classify(column)));
            const QString letters = StatementCatalog::columnLetters(types);
            const QString problem = letters == entry.columns
                ? QString()
                : QStringLiteral("as colunas são %1; os arquivos precisam de %2 (N número, T texto, D data)").arg(letters, entry.columns);
            report(entry.title, problem, letters);
        }
    }
    out << (failed == 0 ? QStringLiteral("%1 comandos verificados, todos aceitos pelo Oracle\n").arg(total)
                        : QStringLiteral("%1 de %2 comandos recusados\n").arg(failed).arg(total));
    return failed == 0 ? 0 : 1;
}

} // namespace OracleCheck
