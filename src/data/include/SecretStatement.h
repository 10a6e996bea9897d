#pragma once

#include <QMap>
#include <QString>

class DbConnection;

// A one-value statement whose parameters are secrets (the role password).
// On PostgreSQL the values travel through libpq's own parameter binding, so
// that no value is ever part of a statement's text: Qt's driver writes bound
// values into the text of its EXECUTE, where pg_stat_activity and the server
// log would show them. Other drivers are refused: none needs it (Oracle's
// role statement takes no bind). The statement's text is never traced.
class SecretStatement
{
public:
    /// Runs `sql` (named parameters, each given in `values`) and returns the
    /// first column of its first row as text (empty for NULL or no row);
    /// throws DbError with the database's message.
    static QString value(DbConnection &connection, const QString &sql, const QMap<QString, QString> &values);
};
