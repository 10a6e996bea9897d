#pragma once

#include <QSqlField>
#include <QString>
#include <QVector>

struct dpiConn;

// Asks Oracle about a statement without running it: parsed only (its
// grammar, its objects and the user's rights on them), or described only
// (a query's columns). Nothing is executed and nothing is written.
namespace OracleStatementCheck {

struct Outcome
{
    QString error;              // empty when Oracle accepted the statement
    QVector<QSqlField> columns; // described columns, as the driver reports them
};

Outcome parse(dpiConn *connection, const QString &sql);
Outcome describe(dpiConn *connection, const QString &sql);

} // namespace OracleStatementCheck
