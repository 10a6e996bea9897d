// DbQuery's editing: the edit buffer, insert, post and delete with their
// undo, and the change log applied to the update table (see DbQuery.h).

#include "DbQuery.h"

#include "DbConnection.h"
#include "DbError.h"
#include "StatementRunner.h"
#include "TransactionGuard.h"
#include "UpdateSqlBuilder.h"

#include <QSqlQuery>

#include <algorithm>

// --- editing -----------------------------------------------------------------------------------

void DbQuery::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void DbQuery::startEdit(State state, int insertAt)
{
    if (state == State::Insert) {
        m_buffer = ChangeLog::Row();
        m_buffer.values.resize(fieldCount());
        m_buffer.original.resize(fieldCount());
        m_buffer.status = UpdateStatus::Inserted;
    } else {
        m_buffer = m_log.row(m_current);
    }
    m_modified = QVector<bool>(fieldCount(), false);
    m_insertAt = insertAt;
    setState(state);
    emit currentChanged();
    if (state == State::Insert && m_afterInsert)
        m_afterInsert(*this);
}

void DbQuery::insert()
{
    requireBuffered("Insert");
    checkBrowseMode();
    startEdit(State::Insert, m_current < 0 ? 0 : m_current);
}

void DbQuery::append()
{
    requireBuffered("Append");
    checkBrowseMode();
    startEdit(State::Insert, m_log.size());
}

void DbQuery::edit()
{
    requireBuffered("Edit");
    if (isEditing())
        return;
    if (m_current < 0)
        throw DbError(QStringLiteral("Não é possível alterar: a consulta não tem registro corrente."));
    startEdit(State::Edit, -1);
}

void DbQuery::post()
{
    if (!isEditing())
        return;
    if (m_checkRequired) {
        for (const auto &f : m_fields) {
            const QVariant &v = m_buffer.values.at(f->index());
            if (f->required() && (!v.isValid() || v.isNull()))
                throw DbError(QStringLiteral("O campo '%1' deve ser preenchido.").arg(f->name()));
        }
    }

    const State editState = m_state;
    const int before = m_current;
    const ChangeLog::Row previous = editState == State::Edit ? m_log.row(m_current) : ChangeLog::Row();
    if (editState == State::Insert) {
        m_log.insert(m_insertAt, m_buffer.values);
        m_current = m_insertAt;
    } else {
        m_log.modify(m_current, m_buffer.values);
    }
    setState(State::Browse);

    if (!m_cachedUpdates) {
        try {
            applyUpdates();
        } catch (...) {
            // Back to where the edit stood, with the user's values.
            if (editState == State::Insert)
                m_log.undoInsert(m_current);
            else
                m_log.restore(before, previous);
            m_current = before;
            m_state = editState;
            emit stateChanged();
            throw;
        }
    }
    emit rowsReset();
    emit currentChanged();
    if (m_afterPost)
        m_afterPost(*this);
}

void DbQuery::cancel()
{
    if (!isEditing())
        return;
    m_buffer = ChangeLog::Row();
    m_modified.clear();
    setState(State::Browse);
    emit currentChanged();
}

void DbQuery::deleteRecord()
{
    requireBuffered("Delete");
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_current < 0)
        throw DbError(QStringLiteral("Não é possível excluir: a consulta não tem registro corrente."));

    const int at = m_current;
    const bool logged = m_log.remove(at);
    m_current = std::min(at, m_log.size() - 1);
    m_eof = m_log.isEmpty();

    if (!m_cachedUpdates && logged) {
        try {
            applyUpdates();
        } catch (...) {
            m_log.undoLastRemove(at);
            m_current = at;
            m_eof = false;
            throw;
        }
    }
    emit rowsReset();
    emit currentChanged();
    if (m_afterDelete)
        m_afterDelete(*this);
}

DbQuery::UpdateStatus DbQuery::updateStatus() const
{
    if (m_state == State::Insert)
        return UpdateStatus::Inserted;
    if (m_current >= 0 && m_current < m_log.size())
        return m_log.row(m_current).status;
    return UpdateStatus::Unmodified;
}

// --- cached updates ------------------------------------------------------------------------------

bool DbQuery::updatesPending() const
{
    return changeCount() > 0;
}

int DbQuery::changeCount() const
{
    return m_log.changeCount();
}

int DbQuery::changeCount(UpdateStatus status) const
{
    return m_log.changeCount(status);
}

void DbQuery::applyUpdates()
{
    requireActive();
    checkBrowseMode();
    const QVector<const ChangeLog::Row *> changes = m_log.changesInOrder();
    if (!changes.isEmpty())
        applyRows(changes);
}

void DbQuery::applyRows(const QVector<const ChangeLog::Row *> &rows)
{
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("A consulta não tem tabela onde gravar as suas alterações."));
    DbConnection &conn = liveConnection();
    conn.open();
    conn.checkFreeFor(this);
    // Outlives the rollback: the driver frees a prepared statement when the
    // query object goes, which an aborted transaction would refuse.
    std::unique_ptr<QSqlQuery> q;
    TransactionGuard transaction(conn);
    try {
        for (const ChangeLog::Row *row : rows) {
            QVector<UpdateSqlBuilder::Column> columns;
            columns.reserve(fieldCount());
            for (const auto &f : m_fields)
                columns.append({f->name(), f->type(), f->providerFlags(), row->values.at(f->index()),
                                row->original.at(f->index())});
            const auto kind = row->status == UpdateStatus::Inserted ? UpdateSqlBuilder::Kind::Insert
                : row->status == UpdateStatus::Deleted             ? UpdateSqlBuilder::Kind::Delete
                                                                   : UpdateSqlBuilder::Kind::Update;
            const UpdateSqlBuilder::Statement statement = UpdateSqlBuilder::build(kind, m_updateTable, columns);
            if (statement.sql.isEmpty())
                continue;
            q = std::make_unique<QSqlQuery>(conn.database());
            StatementRunner::run(*q, conn, statement.sql, statement.params);
            const int affected = q->numRowsAffected();
            if (affected != 1) {
                throw DbError(QStringLiteral("%1 afetou %2 registros de %3 em vez de 1 (o registro foi alterado ou excluído por outra sessão).")
                                  .arg(statement.sql.section(QLatin1Char(' '), 0, 0))
                                  .arg(affected)
                                  .arg(m_updateTable));
            }
        }
        transaction.commit();
    } catch (...) {
        if (!transaction.startedHere())
            conn.parkStatement(std::move(q)); // the caller's transaction ends it
        throw;
    }
    if (transaction.startedHere())
        commitUpdates();
}

void DbQuery::save()
{
    TransactionGuard transaction(liveConnection(), TransactionGuard::Open::EndedHere);
    post();
    applyUpdates();
    transaction.commit();
    commitUpdates();
}

void DbQuery::commitUpdates()
{
    m_log.commit();
}

void DbQuery::cancelUpdates()
{
    cancel();
    m_log.revert();
    if (isActive()) {
        m_current = m_log.isEmpty() ? -1 : std::clamp(m_current, 0, m_log.size() - 1);
        m_eof = m_log.isEmpty();
    }
    emit rowsReset();
    emit currentChanged();
}
