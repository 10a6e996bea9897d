#pragma once

#include <QMap>
#include <QString>

class SqlDialect;
struct ParsedSql;
struct pg_conn;

// A one-value statement whose parameters are secrets (the role password),
// sent through libpq's own parameter binding so that no value is ever part
// of a statement's text: Qt's QPSQL writes bound values into the text of its
// EXECUTE, where pg_stat_activity and the server log would show them.
namespace SecretStatement {

/// Runs `sql` (named parameters, each given in `values`) on `session` and
/// returns the first column of its first row as text (empty for NULL or no
/// row); throws DbError with the database's message.
QString value(pg_conn *session, const QString &sql, const ParsedSql &parsed, const QMap<QString, QString> &values,
              const SqlDialect &dialect);

} // namespace SecretStatement
