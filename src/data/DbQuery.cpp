#include "DbQuery.h"

#include "BufferedRows.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldText.h"
#include "DriverKind.h"
#include "RowSource.h"
#include "ParsedSql.h"
#include "QtCursorRows.h"
#include "SqlDialect.h"
#include "StatementRunner.h"
#include "ValueConversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>


#include <algorithm>

namespace {

const QString kWithheld = DbConnection::withheldStatement();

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
    m_source.reset();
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

// --- statement -------------------------------------------------------------------

void DbQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    m_params.rebuild(ParsedSql::parse(sqlText()).names);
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

    if (m_uniDirectional && openStreamed(conn))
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
            m_source = std::make_unique<QtCursorRows>(conn, std::move(cursor), fieldTypes(), exactDoubleFields());
            if (dialect.streamingHoldsConnection())
                conn.setStreamingQuery(this);
            m_eof = !fetchNext();
        } else {
            // The buffer is filled through the same cursor, then read in place.
            QtCursorRows rows(conn, std::move(cursor), fieldTypes());
            QVector<QVariant> values(fieldCount());
            while (rows.next()) {
                for (int i = 0; i < fieldCount(); ++i)
                    values[i] = rows.value(i);
                m_log.load(values);
            }
            m_source = std::make_unique<BufferedRows>(m_log, m_current, fieldTypes());
            m_eof = m_log.isEmpty();
        }
        m_current = m_eof ? -1 : 0;
    } catch (...) {
        close();
        throw;
    }
    opened();
}

bool DbQuery::openStreamed(DbConnection &conn)
{
    if (!conn.streamsThroughClient() || !m_updateTable.isEmpty())
        return false;
    const SqlDialect &dialect = conn.dialect();
    const QString sql = sqlText();
    const ParsedSql parsed = ParsedSql::parse(sql);
    bool sent = false;
    std::unique_ptr<RowSource> rows;
    try {
        rows = conn.kind().streamedRows(conn, sql, parsed, m_params.bound(parsed.names),
                                        [&](const std::vector<QSqlField> &columns) {
                                            sent = true;
                                            conn.trace(m_secret ? kWithheld : sql);
                                            for (const QSqlField &column : columns)
                                                addField(dialect, column);
                                            return fieldTypes();
                                        });
    } catch (...) {
        if (sent)
            close();
        else
            conn.trace(m_secret ? kWithheld : sql);
        throw;
    }
    if (!rows)
        return false; // the Qt path reads it (and traces it)
    try {
        m_source = std::move(rows);
        conn.setStreamingQuery(this);
        m_bof = true;
        m_eof = !fetchNext();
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

bool DbQuery::streamsThroughClient() const
{
    return m_source && m_source->streamsThroughClient();
}

bool DbQuery::readsThroughCopy() const
{
    return m_source && m_source->readsThroughCopy();
}

std::vector<FieldType> DbQuery::fieldTypes() const
{
    std::vector<FieldType> types;
    for (const auto &f : m_fields)
        types.push_back(f->type());
    return types;
}

std::vector<bool> DbQuery::exactDoubleFields() const
{
    std::vector<bool> exact;
    for (const auto &f : m_fields) {
        const SourceKind kind = f->source().kind;
        exact.push_back(f->type() == FieldType::Double && (kind == SourceKind::Bcd || kind == SourceKind::FmtBcd));
    }
    return exact;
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

void DbQuery::close()
{
    m_source.reset(); // a result read in part is read to its end first
    releaseConnection();
    const bool wasActive = isActive();
    m_fields.clear();
    m_log.clear();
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

bool DbQuery::fetchNext()
{
    try {
        if (m_source->next())
            return true;
    } catch (...) {
        releaseConnection();
        throw;
    }
    releaseConnection(); // the result is read: the connection is free, the last row stays readable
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
    if (fetchNext()) {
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
    return m_current < 0;
}

int DbQuery::recordCount() const
{
    return m_uniDirectional ? -1 : m_log.size();
}

QVariant DbQuery::valueAt(int row, int field) const
{
    if (row < 0 || field < 0 || field >= fieldCount())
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

QVariant DbQuery::fieldValue(int index) const
{
    if (isEditing())
        return m_buffer.values.at(index);
    return m_source ? m_source->value(index) : QVariant();
}

void DbQuery::appendFieldText(int index, QString &out, const FormatSettings &settings) const
{
    if (isEditing())
        out += FieldText::format(m_buffer.values.at(index), m_fields[size_t(index)]->type(), settings);
    else if (m_source)
        m_source->appendText(index, out, settings);
}

QVariant DbQuery::fieldOldValue(int index) const
{
    if (isEditing())
        return m_buffer.original.value(index);
    if (m_current >= 0 && m_current < m_log.size())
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
