#pragma once

#include "FieldType.h"

#include <QString>
#include <QVector>

class SqlDialect;

// Every statement the module sends to the database, as one dialect writes
// it: what neogrid-statements prints and what neogrid-export --check asks
// Oracle to parse. Leaves out the session's "SET ROLE ... IDENTIFIED BY"
// (it carries the role password) unless asked for.
namespace StatementCatalog {

struct Entry
{
    QString title;
    QString sql;
    /// For the run's queries, what the files need of each column, one
    /// letter each: N a number, T a text, D a date; empty for the others.
    QString columns;
};

/// The generation run's statements.
QVector<Entry> run(const SqlDialect &d);
/// Everything else: the session's set-up, the helpers, the screens, the
/// search dialog and the generated INSERT, UPDATE and DELETE.
QVector<Entry> others(const SqlDialect &d, bool withRole);

/// The installer check's own questions to Oracle, which only it sends: the
/// database's character set and the session's national-language settings.
QVector<Entry> oracleCheck();

/// A run query's columns as its entry writes them: N for a number, T for a
/// text, D for a date, ? for anything a file cannot hold.
QString columnLetters(const QVector<FieldType> &types);

} // namespace StatementCatalog
