#include "DbQuery.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldText.h"
#include "LibpqHandle.h"
#include "ParsedSql.h"
#include "PostgresRowStream.h"
#include "PostgresValue.h"
#include "SqlDialect.h"
#include "StatementRunner.h"
#include "UpdateSqlBuilder.h"
#include "ValueConversion.h"

#include <QSqlError>
#include <QSqlRecord>

#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

const QString kWithheld = QStringLiteral("<statement withheld>");

// A bound value's text for libpq, as QPSQL writes it into its EXECUTE;
// none for NULL.
std::optional<QByteArray> libpqText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "true" : "false");
    default:
        return value.toString().toUtf8();
    }
}

} // namespace

DbQuery::DbQuery(DbConnection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    if (connection)
        connection->attach(this);
}

DbQuery::~DbQuery()
{
    dropResult();
    if (m_connection)
        m_connection->detach(this);
}

DbConnection *DbQuery::connection() const
{
    return m_connection.data();
}

DbConnection &DbQuery::liveConnection() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("A consulta não tem conexão."));
    return *m_connection;
}

void DbQuery::connectionDestroyed()
{
    m_cursor.reset();
    m_rows.reset();
    m_connection = nullptr;
}

// --- statement -------------------------------------------------------------------

void DbQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    m_params.rebuild(ParsedSql::parse(sqlText()).names);
}

void DbQuery::addSql(const QString &line)
{
    setSql(m_sql + QStringList{line});
}

void DbQuery::clearSql()
{
    setSql({});
}

QString DbQuery::sqlText() const
{
    return m_sql.join(QLatin1Char('\n'));
}

void DbQuery::setUniDirectional(bool on)
{
    if (isActive())
        throw DbError(QStringLiteral("Feche a consulta antes de mudar o seu modo de leitura."));
    m_uniDirectional = on;
}

// --- running -------------------------------------------------------------------------

void DbQuery::open()
{
    if (isActive())
        return;
    DbConnection &conn = liveConnection();
    conn.open();
    conn.checkFreeFor(this);
    const SqlDialect &dialect = conn.dialect();
    // Read the update table's description before the result ties the connection up.
    const DbConnection::TableInfo *table = m_updateTable.isEmpty() ? nullptr : &conn.tableInfo(m_updateTable);

    if (m_uniDirectional && openLibpqStream(conn))
        return;

    auto cursor = std::make_unique<QSqlQuery>(conn.database());
    cursor->setForwardOnly(true);
    cursor->setNumericalPrecisionPolicy(QSql::HighPrecision); // exact decimals at full precision
    try {
        StatementRunner::run(*cursor, conn, sqlText(), m_params, m_secret ? kWithheld : QString());
    } catch (...) {
        if (conn.inTransaction())
            conn.parkStatement(std::move(cursor));
        throw;
    }
    if (!cursor->isSelect())
        throw DbError(QStringLiteral("O comando não retornou registros."));

    try {
        const QSqlRecord record = cursor->record();
        for (int i = 0; i < record.count(); ++i)
            addField(dialect, record.field(i));
        if (table)
            applyTableInfo();
        m_bof = true;
        if (m_uniDirectional) {
            m_cursor = std::move(cursor);
            if (dialect.streamingHoldsConnection())
                conn.setStreamingQuery(this);
            m_streamRow.resize(fieldCount());
            m_eof = !fetchStreamRow();
            m_current = m_eof ? -1 : 0;
        } else {
            QVector<QVariant> values(fieldCount());
            while (conn.waitForServer([&] { return cursor->next(); })) {
                for (int i = 0; i < fieldCount(); ++i)
                    values[i] = ValueConversion::fromDriver(cursor->value(i), m_fields[i]->type());
                m_log.load(values);
            }
            if (cursor->lastError().type() != QSqlError::NoError) {
                conn.throwIfStalled();
                throw DbError::fromSql(cursor->lastError());
            }
            m_eof = m_log.isEmpty();
            m_current = m_eof ? -1 : 0;
        }
    } catch (...) {
        close();
        throw;
    }
    opened();
}

bool DbQuery::openLibpqStream(DbConnection &conn)
{
    pg_conn *pg = conn.readsThroughLibpq() ? libpqConnection(conn.database()) : nullptr;
    if (!pg || !m_updateTable.isEmpty())
        return false;
    const SqlDialect &dialect = conn.dialect();
    const QString sql = sqlText();
    const ParsedSql parsed = ParsedSql::parse(sql);
    std::vector<PostgresRowStream::Parameter> parameters;
    for (const QString &name : parsed.names) {
        const DbParam *param = m_params.find(name);
        if (!param || param->type() == ParamType::Unknown)
            throw DbError(QStringLiteral("O parâmetro '%1' não tem valor.").arg(name));
        const ParamType type = param->type();
        parameters.push_back({libpqText(dialect.driverValue(type, param->value())),
                              type == ParamType::Float || type == ParamType::Date || type == ParamType::DateTime});
    }
    std::unique_ptr<PostgresRowStream> rows;
    try {
        rows = conn.waitForServer([&] { return PostgresRowStream::start(pg, sql, parsed, parameters); });
    } catch (...) {
        conn.trace(m_secret ? kWithheld : sql);
        throw;
    }
    if (!rows)
        return false; // the Qt path reads it (and traces it)
    conn.trace(m_secret ? kWithheld : sql);
    try {
        for (const QSqlField &column : rows->columns())
            addField(dialect, column);
        m_rows = std::move(rows);
        conn.setStreamingQuery(this);
        m_bof = true;
        m_eof = !fetchStreamRow();
        m_current = m_eof ? -1 : 0;
    } catch (...) {
        close();
        throw;
    }
    opened();
    return true;
}

void DbQuery::addField(const SqlDialect &dialect, const QSqlField &column)
{
    const SourceColumn source = dialect.classify(column);
    m_fields.push_back(std::make_unique<DbField>(this, fieldCount(), dialect.presentedName(column.name()),
                                                 TypeMapping::deliveredType(source), source));
}

void DbQuery::opened()
{
    setState(State::Browse);
    emit rowsReset();
    emit currentChanged();
    if (m_afterOpen)
        m_afterOpen(*this);
}

void DbQuery::releaseConnection()
{
    if (m_connection && m_connection->streamingQuery() == this)
        m_connection->setStreamingQuery(nullptr);
}

bool DbQuery::readsThroughCopy() const
{
    return m_rows && m_rows->copies();
}

void DbQuery::applyTableInfo()
{
    const DbConnection::TableInfo &info = liveConnection().tableInfo(m_updateTable);
    const QStringList &keys = m_keyFields.isEmpty() ? info.primaryKey : m_keyFields;
    for (auto &field : m_fields) {
        const auto column = info.notNullByUpperName.constFind(field->name().toUpper());
        if (column == info.notNullByUpperName.constEnd()) {
            // Not a column of the update table: never written, never used to find the row.
            field->setProviderFlags({});
            field->setRequired(false);
            continue;
        }
        ProviderFlags flags = pfInUpdate | pfInWhere;
        if (keys.contains(field->name(), Qt::CaseInsensitive))
            flags |= pfInKey;
        field->setProviderFlags(flags);
        field->setRequired(*column);
    }
}

void DbQuery::dropResult()
{
    // Dropping a result read in part reads the rest of it from the server first.
    auto drop = [this] {
        m_cursor.reset();
        m_rows.reset();
    };
    if (m_connection && (m_cursor || m_rows))
        m_connection->waitForServer(drop);
    else
        drop();
}

void DbQuery::close()
{
    dropResult();
    releaseConnection();
    const bool wasActive = isActive();
    m_fields.clear();
    m_log.clear();
    m_streamRow.clear();
    m_buffer = ChangeLog::Row();
    m_modified.clear();
    m_current = -1;
    m_eof = m_bof = true;
    setState(State::Inactive);
    if (wasActive) {
        emit rowsReset();
        emit currentChanged();
    }
}

void DbQuery::execSql()
{
    DbConnection &conn = liveConnection();
    conn.open();
    conn.checkFreeFor(this);
    QSqlQuery statement(conn.database());
    statement.setForwardOnly(true);
    StatementRunner::run(statement, conn, sqlText(), m_params, m_secret ? kWithheld : QString());
    m_rowsAffected = statement.numRowsAffected();
}

bool DbQuery::fetchStreamRow()
{
    if (m_rows) {
        try {
            if (liveConnection().waitForServer([this] { return m_rows->next(); }))
                return true;
        } catch (...) {
            m_rows.reset();
            releaseConnection();
            throw;
        }
        releaseConnection(); // the last row stays readable
        return false;
    }
    if (!m_cursor)
        return false;
    DbConnection &conn = liveConnection();
    if (conn.waitForServer([this] { return m_cursor->next(); })) {
        for (int i = 0; i < fieldCount(); ++i)
            m_streamRow[i] = ValueConversion::fromDriver(m_cursor->value(i), m_fields[i]->type());
        return true;
    }
    const QSqlError error = m_cursor->lastError();
    dropResult();
    releaseConnection();
    if (error.type() != QSqlError::NoError) {
        conn.throwIfStalled();
        throw DbError::fromSql(error);
    }
    return false;
}

// --- navigation -------------------------------------------------------------------------

void DbQuery::requireActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("Operação não permitida com a consulta fechada."));
}

void DbQuery::requireBuffered(const char *operation) const
{
    requireActive();
    if (m_uniDirectional)
        throw DbError(QStringLiteral("%1 não é permitido em uma consulta unidirecional.").arg(QLatin1String(operation)));
}

void DbQuery::requireBrowse() const
{
    if (isEditing())
        throw DbError(QStringLiteral("Operação não permitida com a consulta em alteração ou inclusão."));
}

void DbQuery::checkBrowseMode()
{
    if (isEditing())
        post();
}

void DbQuery::setCurrent(int row)
{
    m_current = row;
    emit currentChanged();
}

void DbQuery::first()
{
    requireActive();
    checkBrowseMode();
    if (m_uniDirectional) {
        if (m_current > 0)
            throw DbError(QStringLiteral("Uma consulta unidirecional não volta ao primeiro registro depois de avançar."));
        return;
    }
    m_bof = true;
    m_eof = m_log.isEmpty();
    setCurrent(m_log.isEmpty() ? -1 : 0);
}

void DbQuery::next()
{
    requireActive();
    checkBrowseMode();
    if (m_eof)
        return;
    if (m_uniDirectional) {
        if (fetchStreamRow()) {
            m_bof = false;
            setCurrent(m_current + 1);
        } else {
            m_eof = true;
        }
        return;
    }
    if (m_current + 1 < m_log.size()) {
        m_bof = false;
        setCurrent(m_current + 1);
    } else {
        m_eof = true;
    }
}

void DbQuery::prior()
{
    requireBuffered("Prior");
    checkBrowseMode();
    if (m_current > 0) {
        m_eof = false;
        setCurrent(m_current - 1);
    } else {
        m_bof = true;
    }
}

void DbQuery::last()
{
    requireBuffered("Last");
    checkBrowseMode();
    m_eof = true;
    m_bof = m_log.isEmpty();
    setCurrent(m_log.size() - 1);
}

void DbQuery::moveTo(int row)
{
    requireBuffered("MoveTo");
    checkBrowseMode();
    if (m_log.isEmpty())
        return;
    m_bof = m_eof = false;
    setCurrent(std::clamp(row, 0, m_log.size() - 1));
}

bool DbQuery::isEmpty() const
{
    if (m_state == State::Insert)
        return false;
    return m_uniDirectional ? m_current < 0 : m_log.isEmpty();
}

int DbQuery::recordCount() const
{
    return m_uniDirectional ? -1 : m_log.size();
}

QVariant DbQuery::valueAt(int row, int field) const
{
    if (m_uniDirectional || row < 0 || field < 0 || field >= fieldCount())
        return QVariant();
    if (m_state == State::Edit && row == m_current)
        return m_buffer.values.at(field);
    if (m_state == State::Insert && row == m_insertAt)
        return m_buffer.values.at(field);
    const int stored = (m_state == State::Insert && row > m_insertAt) ? row - 1 : row;
    return stored < m_log.size() ? m_log.row(stored).values.at(field) : QVariant();
}

// --- fields ---------------------------------------------------------------------------------

DbField &DbQuery::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Índice de campo %1 fora do intervalo.").arg(index));
    return *m_fields[index];
}

DbField *DbQuery::findField(const QString &name)
{
    for (auto &f : m_fields) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

DbField &DbQuery::fieldByName(const QString &name)
{
    if (DbField *f = findField(name))
        return *f;
    throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}

const QVector<QVariant> *DbQuery::currentValues() const
{
    if (isEditing())
        return &m_buffer.values;
    if (m_uniDirectional)
        return m_current >= 0 ? &m_streamRow : nullptr;
    if (m_current >= 0 && m_current < m_log.size())
        return &m_log.row(m_current).values;
    return nullptr;
}

QVariant DbQuery::fieldValue(int index) const
{
    if (m_rows && m_rows->hasRow()) {
        if (m_rows->isNull(index))
            return QVariant();
        return PostgresValue::delivered(m_rows->typeOid(index), m_rows->text(index), m_rows->length(index),
                                        m_fields[size_t(index)]->type());
    }
    const QVector<QVariant> *values = currentValues();
    return values ? values->at(index) : QVariant();
}

void DbQuery::appendFieldText(int index, QString &out, const FormatSettings &settings) const
{
    if (m_rows && m_rows->hasRow()) {
        if (!m_rows->isNull(index))
            PostgresValue::appendText(out, m_rows->typeOid(index), m_rows->text(index), m_rows->length(index),
                                      m_fields[size_t(index)]->type(), settings);
        return;
    }
    out += FieldText::format(fieldValue(index), m_fields[size_t(index)]->type(), settings);
}

QVariant DbQuery::fieldOldValue(int index) const
{
    if (isEditing())
        return m_buffer.original.value(index);
    if (!m_uniDirectional && m_current >= 0 && m_current < m_log.size())
        return m_log.row(m_current).original.at(index);
    return fieldValue(index);
}

void DbQuery::setFieldValue(int index, const QVariant &value)
{
    if (!isEditing())
        throw DbError(QStringLiteral("A consulta não está em alteração ou inclusão."));
    const DbField &f = *m_fields[index];
    m_buffer.values[index] = ValueConversion::fromProgram(value, f.type(), f.name());
    m_modified[index] = true;
    emit currentChanged();
}

bool DbQuery::fieldModified(int index) const
{
    return isEditing() && m_modified.value(index);
}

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
    if (!m_uniDirectional && m_current >= 0 && m_current < m_log.size())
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
    const bool ownTransaction = !conn.inTransaction();
    if (ownTransaction)
        conn.startTransaction();
    // Outlives the rollback: the driver frees a prepared statement when the
    // query object goes, which an aborted transaction would refuse.
    std::unique_ptr<QSqlQuery> q;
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
        if (ownTransaction)
            conn.commit();
    } catch (...) {
        if (ownTransaction && conn.inTransaction()) {
            try {
                conn.rollback();
            } catch (const DbError &) {
                // the apply's own error is the one to report
            }
        }
        if (conn.inTransaction())
            conn.parkStatement(std::move(q)); // the caller's transaction ends it
        q.reset();
        throw;
    }
    if (ownTransaction)
        commitUpdates();
}

void DbQuery::save()
{
    DbConnection &conn = liveConnection();
    if (!conn.inTransaction())
        conn.startTransaction();
    try {
        post();
        applyUpdates();
        if (conn.inTransaction())
            conn.commit();
    } catch (...) {
        if (conn.inTransaction()) {
            try {
                conn.rollback();
            } catch (const DbError &) {
                // the save's own error is the one to report
            }
        }
        throw;
    }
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
