#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class DbConnection;

// Writes the client double's script (tests/oracle/double/README.md) from the
// PostgreSQL stand-in: each query is run there as the stand-in spells it, and
// its columns and rows become the answer to the same query as Oracle spells it.
namespace DoubleScript {

struct Query
{
    QString standIn; ///< the statement as the stand-in's dialect writes it
    QString oracle;  ///< the same statement as Oracle's dialect writes it
};

/// One set of bound values: name (lower case, as in the text) to value. A
/// query answers for each set restricted to the names it has, once per
/// distinct restriction; `when` lines select among them as the run binds.
using Binds = QMap<QString, QVariant>;

/// The blocks of `queries` under every set of `binds`, run on `standIn`.
/// Throws DbError when the stand-in refuses one.
QByteArray fromStandIn(DbConnection &standIn, const QVector<Query> &queries, const QVector<Binds> &binds);

/// The whole script of neogrid-export's run under each set of `binds` (a
/// run over every company binds the company 0, then each company's code):
/// the session's set-up and probe, the run's queries and the history
/// table's columns and key from the stand-in, the run lock and the history
/// row. `forTheCheck` adds every other statement of the module (parsed only)
/// and --check's own questions, with `charset` as the database's.
QByteArray forRun(DbConnection &standIn, const QVector<Binds> &binds, bool forTheCheck = false,
                  const QByteArray &charset = "AL32UTF8");

/// A value as the double's rows and `when` lines write it (COPY's text form).
QByteArray valueText(const QVariant &value);

} // namespace DoubleScript
