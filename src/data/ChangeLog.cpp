#include "ChangeLog.h"

#include <algorithm>

bool ChangeLog::sameValues(const QVector<QVariant> &a, const QVector<QVariant> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const bool nullA = !a.at(i).isValid() || a.at(i).isNull();
        const bool nullB = !b.at(i).isValid() || b.at(i).isNull();
        if (nullA != nullB || (!nullA && a.at(i) != b.at(i)))
            return false;
    }
    return true;
}

void ChangeLog::clear()
{
    m_rows.clear();
    m_deleted.clear();
    m_changeSeq = 0;
}

void ChangeLog::load(const QVector<QVariant> &values)
{
    Row row;
    row.values = values;
    row.original = values;
    m_rows.append(row);
}

void ChangeLog::insert(int at, const QVector<QVariant> &values)
{
    Row row;
    row.values = values;
    row.original = QVector<QVariant>(values.size());
    row.status = Status::Inserted;
    row.changeSeq = ++m_changeSeq;
    m_rows.insert(at, row);
}

bool ChangeLog::modify(int at, const QVector<QVariant> &values)
{
    Row &row = m_rows[at];
    if (sameValues(values, row.values))
        return false;
    row.values = values;
    if (row.status == Status::Unmodified) {
        row.status = Status::Modified;
        row.changeSeq = ++m_changeSeq;
    }
    return true;
}

void ChangeLog::restore(int at, const Row &previous)
{
    m_rows[at] = previous;
}

bool ChangeLog::remove(int at)
{
    Row row = m_rows.takeAt(at);
    if (row.status == Status::Inserted)
        return false;
    row.status = Status::Deleted;
    row.changeSeq = ++m_changeSeq;
    row.position = at;
    m_deleted.append(row);
    return true;
}

void ChangeLog::undoLastRemove(int at)
{
    Row row = m_deleted.takeLast();
    row.status = Status::Unmodified;
    row.changeSeq = 0;
    m_rows.insert(at, row);
}

void ChangeLog::undoInsert(int at)
{
    m_rows.removeAt(at);
}

QVector<const ChangeLog::Row *> ChangeLog::changesInOrder() const
{
    QVector<const Row *> changes;
    for (const Row &r : m_rows) {
        if (r.status != Status::Unmodified)
            changes.append(&r);
    }
    for (const Row &r : m_deleted)
        changes.append(&r);
    std::sort(changes.begin(), changes.end(), [](const Row *a, const Row *b) { return a->changeSeq < b->changeSeq; });
    return changes;
}

int ChangeLog::changeCount() const
{
    int count = int(m_deleted.size());
    for (const Row &r : m_rows)
        count += r.status != Status::Unmodified ? 1 : 0;
    return count;
}

int ChangeLog::changeCount(Status status) const
{
    if (status == Status::Deleted)
        return int(m_deleted.size());
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [status](const Row &r) { return r.status == status; }));
}

void ChangeLog::commit()
{
    m_deleted.clear();
    for (Row &r : m_rows) {
        r.status = Status::Unmodified;
        r.original = r.values;
        r.changeSeq = 0;
    }
}

void ChangeLog::revert()
{
    QVector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == Status::Inserted)
            continue;
        r.values = r.original;
        r.status = Status::Unmodified;
        r.changeSeq = 0;
        kept.append(r);
    }
    std::sort(m_deleted.begin(), m_deleted.end(), [](const Row &a, const Row &b) { return a.position < b.position; });
    for (Row &r : m_deleted) {
        r.values = r.original;
        r.status = Status::Unmodified;
        r.changeSeq = 0;
        kept.insert(std::min(r.position, int(kept.size())), r);
    }
    m_deleted.clear();
    m_rows = kept;
}
