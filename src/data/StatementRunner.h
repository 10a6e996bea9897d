#pragma once

#include "DbParams.h"

#include <QSqlQuery>
#include <QString>

class DbConnection;

// Sends one statement with its named parameters through the connection's
// dialect: values always travel bound, never inside the text.
namespace StatementRunner {

/// Prepares `sql` on `query`, binds `params` and executes it; throws DbError
/// with the database's message. `traceText` replaces the text in the
/// connection's trace when given (for statements that carry a secret).
void run(QSqlQuery &query, DbConnection &connection, const QString &sql, const DbParams &params,
         const QString &traceText = QString());

} // namespace StatementRunner
