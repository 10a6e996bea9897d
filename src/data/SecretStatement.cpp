#include "SecretStatement.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbParams.h"
#include "LibpqHandle.h"
#include "ParsedSql.h"
#include "SqlDialect.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace {

QString throughLibpq(PGconn *pg, const QString &sql, const ParsedSql &parsed, const QMap<QString, QString> &values,
                     const SqlDialect &dialect)
{
    DbParams params;
    params.rebuild(parsed.names);
    for (auto v = values.cbegin(); v != values.cend(); ++v) {
        if (DbParam *param = params.find(v.key()))
            param->setText(v.value());
    }
    std::vector<QByteArray> texts;
    for (const DbParam *param : params.bound(parsed.names))
        texts.push_back(param->value().toString().toUtf8());
    std::vector<const char *> pointers;
    for (const QByteArray &t : texts)
        pointers.push_back(t.constData());
    const QByteArray text = dialect.driverSql(sql, parsed).toUtf8();
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(pg, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0), &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char *message = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(pg);
        throw DbError(QString::fromUtf8(message).trimmed());
    }
    if (status != PGRES_TUPLES_OK || PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

} // namespace

QString SecretStatement::value(DbConnection &connection, const QString &sql, const QMap<QString, QString> &values)
{
    connection.open();
    connection.trace(DbConnection::withheldStatement());
    const ParsedSql parsed = ParsedSql::parse(sql);
    // Sent through libpq alone, never the driver's own binding, which would
    // write the secret into the statement's text. Oracle's role statement
    // takes no bind at all (its dialect answers no result either).
    PGconn *pg = libpqConnection(connection.database());
    if (!pg) {
        throw DbError(QStringLiteral("Parâmetros secretos só são enviados por uma conexão PostgreSQL que dê acesso à libpq, não em %1.")
                          .arg(connection.driverName()));
    }
    return connection.waitForServer([&] { return throughLibpq(pg, sql, parsed, values, connection.dialect()); });
}
