#include "StatementRunner.h"

#include "DbConnection.h"
#include "DbError.h"
#include "ParsedSql.h"
#include "SqlDialect.h"

#include <QSqlError>

namespace StatementRunner {

void run(QSqlQuery &query, DbConnection &connection, const QString &sql, const DbParams &params,
         const QString &traceText)
{
    const SqlDialect &dialect = connection.dialect();
    const ParsedSql parsed = ParsedSql::parse(sql);
    connection.trace(traceText.isEmpty() ? sql : traceText);

    if (parsed.names.isEmpty()) {
        // Nothing to bind: sent as it is (also what cannot be prepared).
        connection.waitForServer([&] {
            if (!query.exec(sql))
                throw DbError::fromSql(query.lastError());
        });
        return;
    }

    connection.waitForServer([&] {
        if (!query.prepare(dialect.driverSql(sql, parsed)))
            throw DbError::fromSql(query.lastError());
    });
    for (const QString &name : parsed.names) {
        const DbParam *param = params.find(name);
        if (!param || param->type() == ParamType::Unknown)
            throw DbError(QStringLiteral("O parâmetro '%1' não tem valor.").arg(name));
        const QVariant value = dialect.driverValue(param->type(), param->value());
        if (dialect.bindsByName())
            query.bindValue(QLatin1Char(':') + name, value);
        else
            query.addBindValue(value);
    }
    connection.waitForServer([&] {
        if (!query.exec())
            throw DbError::fromSql(query.lastError());
    });
}

} // namespace StatementRunner
