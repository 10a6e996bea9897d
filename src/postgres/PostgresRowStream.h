#pragma once

#include "DbParams.h"
#include "ParsedSql.h"

#include <QByteArray>
#include <QSqlField>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

// A statement's rows read one at a time straight from libpq, under an open
// QPSQL connection: the per-row cost of a long export is then libpq's own
// (QSqlQuery would wrap every value of every row in a QVariant first).
// The statement is prepared and described before it runs, so a result with
// a column type that PostgresValue does not convert is left to the Qt path.
//
// When every parameter is a number or a date that the program made, the
// rows come through COPY ... TO STDOUT, the server's own bulk output: one
// message per row and no result object per row, as psql dumps them. The
// values then stand in the statement as literals, typed as the server typed
// the markers and quoted by libpq. A text parameter (which may come from
// outside) is always bound, and the rows come one result per row.
//
// Errors carry QPSQL's wording, so that a message reads the same whichever
// path read the rows.
class PostgresRowStream
{
public:
    struct Parameter
    {
        std::optional<QByteArray> text; // none for NULL
        bool madeByProgram = false;     // a number or a date, never text from outside
    };

    /// Prepares `sql` with `parameters` (one per name of `parsed`) and starts
    /// it when every column converts here; returns null, with nothing
    /// running, when one does not. Throws DbError when the statement cannot
    /// be prepared (inside a transaction the Qt path could not try it again:
    /// the failure aborted the transaction).
    static std::unique_ptr<PostgresRowStream> start(pg_conn *connection, const QString &sql, const ParsedSql &parsed,
                                                    const std::vector<Parameter> &parameters);
    ~PostgresRowStream(); // reads what is left of the result: the connection stays usable

    PostgresRowStream(const PostgresRowStream &) = delete;
    PostgresRowStream &operator=(const PostgresRowStream &) = delete;

    /// The columns as QPSQL describes them (name, type id, length, precision).
    const std::vector<QSqlField> &columns() const { return m_columns; }
    unsigned typeOid(int column) const { return m_oids[size_t(column)]; }
    /// True when the rows come through COPY.
    bool copies() const { return m_copy; }

    /// Moves to the next row; false at the end, where the connection is free
    /// again and the last row stays readable. Throws DbError.
    bool next();
    bool hasRow() const { return m_hasRow; }
    bool isNull(int column) const { return m_values[size_t(column)] == nullptr; }
    /// The value's text, NUL-terminated.
    const char *text(int column) const { return m_values[size_t(column)]; }
    int length(int column) const { return m_lengths[size_t(column)]; }

private:
    explicit PostgresRowStream(pg_conn *connection);
    bool nextResultRow();
    bool nextCopyRow();
    void splitCopyLine(char *line, int size);
    [[noreturn]] void fail(pg_result *result);
    void drain();

    pg_conn *m_connection;
    bool m_copy = false;
    bool m_running = false;
    bool m_hasRow = false;
    qint64 m_rowsRead = 0;
    pg_result *m_row = nullptr; // the current row's result (one result per row)
    char *m_line = nullptr;     // ... or its COPY line, split in place
    std::vector<QSqlField> m_columns;
    std::vector<unsigned> m_oids;
    std::vector<const char *> m_values; // null for NULL
    std::vector<int> m_lengths;
};
