#pragma once

#include <QVariant>
#include <QVector>

// The buffered rows of a dataset and the log of their changes since the last
// commit: which rows were inserted, modified or deleted, in the order the
// changes were made, with each row's original values. Knows nothing of the
// database; the dataset applies the changes and then commits or reverts the log.
class ChangeLog
{
public:
    enum class Status { Unmodified, Modified, Inserted, Deleted };

    struct Row
    {
        QVector<QVariant> values;
        QVector<QVariant> original;
        Status status = Status::Unmodified;
        quint64 changeSeq = 0; // order of the change; 0 while unmodified
        int position = 0;      // for a deleted row: where it stood
    };

    /// Drops every row and every change.
    void clear();
    /// A row as read from the database (unmodified).
    void load(const QVector<QVariant> &values);

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row &row(int index) const { return m_rows.at(index); }

    /// Logs a new row at `at`.
    void insert(int at, const QVector<QVariant> &values);
    /// Logs new values for row `at`; a row whose values did not change stays as it is. Returns whether it changed.
    bool modify(int at, const QVector<QVariant> &values);
    /// Puts back row `at` as it was before a failed write (`previous` from row()).
    void restore(int at, const Row &previous);
    /// Removes row `at`; one that was only inserted leaves no trace, any other is logged as deleted.
    /// Returns whether a deletion was logged.
    bool remove(int at);
    /// Takes back the last logged deletion, putting the row at `at` unmodified (a failed write).
    void undoLastRemove(int at);
    /// Takes back the insert of row `at` (a failed write).
    void undoInsert(int at);

    /// The changed rows (deletions included) in the order of their changes.
    QVector<const Row *> changesInOrder() const;
    int changeCount() const;
    int changeCount(Status status) const;

    /// The current values become the original ones; the log is empty.
    void commit();
    /// Undoes every change: inserted rows go, deleted rows come back where they stood, values return.
    void revert();

private:
    static bool sameValues(const QVector<QVariant> &a, const QVector<QVariant> &b);

    QVector<Row> m_rows;
    QVector<Row> m_deleted;
    quint64 m_changeSeq = 0;
};
