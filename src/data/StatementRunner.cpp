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
    const QVector<const DbParam *> values = params.bound(parsed.names);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant value = dialect.driverValue(values[i]->type(), values[i]->value());
        if (dialect.bindsByName())
            query.bindValue(QLatin1Char(':') + parsed.names[i], value);
        else
            query.addBindValue(value);
    }
    connection.waitForServer([&] {
        if (!query.exec())
            throw DbError::fromSql(query.lastError());
    });
}

} // namespace StatementRunner
