#pragma once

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
// Errors carry QPSQL's wording, so that a message reads the same whichever
// path read the rows.
class PostgresRowStream
{
public:
    /// Prepares `sql` (markers $1, $2, ...) with `parameters` (text forms,
    /// none for NULL) and starts it when every column converts here; returns
    /// null, with nothing running, when one does not. Throws DbError when
    /// the statement cannot be prepared (inside a transaction the Qt path
    /// could not try it again: the failure aborted the transaction).
    static std::unique_ptr<PostgresRowStream> start(pg_conn *connection, const QString &sql,
                                                    const std::vector<std::optional<QByteArray>> &parameters);
    ~PostgresRowStream(); // reads what is left of the result: the connection stays usable

    PostgresRowStream(const PostgresRowStream &) = delete;
    PostgresRowStream &operator=(const PostgresRowStream &) = delete;

    /// The columns as QPSQL describes them (name, type id, length, precision).
    const std::vector<QSqlField> &columns() const { return m_columns; }
    unsigned typeOid(int column) const { return m_oids[column]; }

    /// Moves to the next row; false at the end, where the connection is free
    /// again and the last row stays readable. Throws DbError.
    bool next();
    bool hasRow() const { return m_row != nullptr; }
    bool isNull(int column) const;
    const char *text(int column) const;
    int length(int column) const;

private:
    explicit PostgresRowStream(pg_conn *connection);
    void drain();

    pg_conn *m_connection;
    pg_result *m_row = nullptr;
    bool m_running = false;
    qint64 m_rowsRead = 0;
    std::vector<QSqlField> m_columns;
    std::vector<unsigned> m_oids;
};
