/*
 * Runs one statement with its values passed beside the text and returns a single field. The named
 * values are matched to the statement's parameters, encoded as UTF-8 and sent in the order of the
 * parsed names. The result is owned by a smart pointer, so it is freed on the throwing path too.
 */
#include "SecretStatement.h"

#include "DbError.h"
#include "DbParams.h"
#include "ParsedSql.h"
#include "SqlDialect.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

QString SecretStatement::value(PGconn *session, const QString &sql, const ParsedSql &parsed, const QMap<QString, QString> &values,
                               const SqlDialect &dialect)
{
    DbParams params;
    params.rebuild(parsed.names);
    for (auto v = values.cbegin(); v != values.cend(); ++v) {
        // A key that matches no parameter of the statement is skipped.
        if (DbParam *param = params.find(v.key()))
            param->setText(v.value());
    }
    std::vector<QByteArray> texts;
    for (const DbParam *param : params.bound(parsed.names))
        texts.push_back(param->value().toString().toUtf8());
    // Filled only once `texts` is complete, since these pointers refer to its buffers. An empty
    // value is sent as an empty string, not as NULL.
    std::vector<const char *> pointers;
    for (const QByteArray &t : texts)
        pointers.push_back(t.constData());
    const QByteArray text = dialect.driverSql(sql, parsed).toUtf8();
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(session, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0), &PQclear);
    // libpq can return no result at all; that counts as a fatal error, and the message then comes
    // from the session.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char *message = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(session);
        throw DbError(QString::fromUtf8(message).trimmed());
    }
    if (status != PGRES_TUPLES_OK || PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}
