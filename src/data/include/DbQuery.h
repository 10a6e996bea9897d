#pragma once

#include "ChangeLog.h"
#include "DbField.h"
#include "DbParams.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class QSqlField;
class RowSource;
class SqlDialect;

// A statement and its result on one connection: SQL as a list of lines with
// named parameters, fields delivered through the type-mapping rules, the
// browse, edit and insert states, and cached updates with a change log that
// is applied to the update table by generated, bound statements.
//
// Two reading modes:
// - buffered (default): open() reads every row; navigation, editing and the
//   change log work on that buffer;
// - unidirectional: rows are read one by one as next() asks for them, so
//   memory does not grow with the number of rows; no editing. While such a
//   query is open on a connection whose driver ties the connection to the
//   reading (QPSQL), any other statement on that connection is refused.
//   Where the driver's kind can, such a result is read straight from the
//   client library (DriverKind::streamedRows: the stand-in's libpq) unless
//   the connection is told otherwise.
//
// Errors are thrown as DbError. Use from the connection's thread only.
class DbQuery : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using UpdateStatus = ChangeLog::Status;
    using Event = std::function<void(DbQuery &)>;

    explicit DbQuery(DbConnection *connection, QObject *parent = nullptr);
    ~DbQuery() override;

    DbConnection *connection() const;

    // --- statement ------------------------------------------------------------
    /// Replaces the statement (closing the query) and rebuilds its parameters,
    /// keeping the values of names still used.
    void setSql(const QStringList &lines);
    QStringList sql() const { return m_sql; }
    QString sqlText() const;
    DbParams &params() { return m_params; }
    /// The parameter named `name` (any letter case); throws DbError when there is none.
    DbParam &paramByName(const QString &name) { return m_params.byName(name); }

    // --- options (set while closed) ----------------------------------------------
    void setUniDirectional(bool on);
    bool isUniDirectional() const { return m_uniDirectional; }
    /// True while the open result is read straight from the client library
    /// (see DriverKind::streamedRows).
    bool streamsThroughClient() const;
    /// True while the open result comes through the server's bulk output (the stand-in's COPY).
    bool readsThroughCopy() const;
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }
    bool cachedUpdates() const { return m_cachedUpdates; }
    /// The table that applied changes write to ("telka_fis.empresa").
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    QString updateTable() const { return m_updateTable; }
    /// Fields that form the row's key (pfInKey at each opening); by default the table's primary key.
    void setKeyFields(const QStringList &names) { m_keyFields = names; }
    /// Whether post() refuses a required field without a value (default on).
    void setCheckRequired(bool on) { m_checkRequired = on; }
    /// Hides the statement text from the connection's trace (it carries a secret).
    void setSecret(bool on) { m_secret = on; }

    // --- events (a handler's error leaves the operation that raised the event) --------
    void setAfterOpen(Event handler) { m_afterOpen = std::move(handler); }
    void setAfterInsert(Event handler) { m_afterInsert = std::move(handler); }
    void setAfterPost(Event handler) { m_afterPost = std::move(handler); }
    void setAfterDelete(Event handler) { m_afterDelete = std::move(handler); }

    // --- running -------------------------------------------------------------
    /// Runs the statement and opens its result on the first row. Opens the connection if needed.
    void open();
    /// Drops the result, the fields and the change log.
    void close();
    /// Runs a statement that returns no rows.
    void execSql();
    bool isActive() const { return m_state != State::Inactive; }
    /// Rows that the last execSql() changed.
    int rowsAffected() const { return m_rowsAffected; }

    // --- navigation (leaving a row in edit or insert state posts it first) ----------
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    /// Rows in the buffer; -1 for a unidirectional query.
    int recordCount() const;
    /// The current row's position, -1 when there is none.
    int recNo() const { return m_current; }

    /// The value of field `field` in buffered row `row` (the edit buffer for the row being edited).
    QVariant valueAt(int row, int field) const;

    // --- fields --------------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    DbField &field(int index);
    const DbField &field(int index) const { return const_cast<DbQuery *>(this)->field(index); }
    /// The field named `name` (any letter case); throws DbError when there is none.
    DbField &fieldByName(const QString &name);
    DbField *findField(const QString &name);

    // --- editing -------------------------------------------------------------------
    State state() const { return m_state; }
    /// True in edit or insert state.
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    /// A new row before the current one, in insert state; after-insert runs.
    void insert();
    /// A new row at the end, in insert state; after-insert runs.
    void append();
    /// The current row into edit state.
    void edit();
    /// Keeps the edit: into the change log with cached updates, else applied at once; after-post runs.
    void post();
    /// Drops the edit or the new row.
    void cancel();
    /// Deletes the current row (cached or applied at once); after-delete runs.
    void deleteRecord();
    UpdateStatus updateStatus() const;

    // --- cached updates ---------------------------------------------------------------
    /// True while the change log holds changes not yet committed.
    bool updatesPending() const;
    int changeCount() const;
    /// Changes of one kind in the log (inserted, modified or deleted rows).
    int changeCount(UpdateStatus status) const;
    /// Writes the change log to the update table, in the order of the changes.
    /// Inside the caller's transaction the log stays until commitUpdates();
    /// outside one the apply runs in a transaction of its own and, once
    /// committed, clears the log. Any failure throws with the database's
    /// message and leaves nothing applied (the caller rolls back its own transaction).
    void applyUpdates();
    /// Clears the change log: the current values become the original ones.
    void commitUpdates();
    /// Undoes every change of the log.
    void cancelUpdates();
    /// Saves in one transaction: posts an edit, starts a transaction unless
    /// one is open, applies the change log, commits the open transaction and
    /// clears the log. On failure rolls back and throws with the database's
    /// message; the change log is kept, so a retry sends everything again.
    void save();

signals:
    /// The state changed (opened, closed, edit, insert, browse).
    void stateChanged();
    /// The current row moved or its values changed.
    void currentChanged();
    /// Rows were added, removed or reloaded.
    void rowsReset();

private:
    friend class DbField; // reads and writes the current row's values

    QVariant fieldValue(int index) const;
    void appendFieldText(int index, QString &out, const FormatSettings &settings) const;
    QVariant fieldOldValue(int index) const;
    void setFieldValue(int index, const QVariant &value);
    bool fieldModified(int index) const;

    DbConnection &liveConnection() const;
    void requireActive() const;
    void requireBuffered(const char *operation) const;
    void requireBrowse() const;
    void checkBrowseMode();
    void buildFields();
    void applyTableInfo();
    bool openStreamed(DbConnection &conn);
    void addField(const SqlDialect &dialect, const QSqlField &column);
    /// Browse state, the signals and the after-open event of a query just opened.
    void opened();
    /// Frees the connection from this query's streaming result.
    void releaseConnection();
    /// The source's next row; the connection is free again at the end.
    bool fetchNext();
    std::vector<FieldType> fieldTypes() const;
    /// Of each field, whether it is a Double read from an exact number column (its digits are its text).
    std::vector<bool> exactDoubleFields() const;
    void setCurrent(int row);
    void startEdit(State state, int insertAt);
    void applyRows(const QVector<const ChangeLog::Row *> &rows);
    void setState(State state);

    QPointer<DbConnection> m_connection;
    QStringList m_sql;
    DbParams m_params;

    bool m_uniDirectional = false;
    bool m_cachedUpdates = false;
    bool m_checkRequired = true;
    bool m_secret = false;
    QString m_updateTable;
    QStringList m_keyFields;

    Event m_afterOpen;
    Event m_afterInsert;
    Event m_afterPost;
    Event m_afterDelete;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<DbField>> m_fields;
    ChangeLog m_log; // the buffered rows
    std::unique_ptr<RowSource> m_source; // while open: the buffer, Qt's cursor or libpq
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;

    // edit buffer
    ChangeLog::Row m_buffer;
    QVector<bool> m_modified;
    int m_insertAt = -1;
};
