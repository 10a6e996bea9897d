/*
 * Serves a streamed result as a row source: next() moves the stream on, then value() and
 * appendText() convert the current row's text by its type OID and the column's field type.
 * Advancing and closing run inside waitForServer.
 */
#include "LibpqRows.h"

#include "DbConnection.h"
#include "PostgresRowStream.h"
#include "PostgresValue.h"

LibpqRows::LibpqRows(DbConnection &connection, std::unique_ptr<PostgresRowStream> rows, std::vector<FieldType> types)
    : m_connection(connection)
    , m_rows(std::move(rows))
    , m_types(std::move(types))
{
}

LibpqRows::~LibpqRows()
{
    // Released here, not left to the member's own destructor, because reading the rest of the
    // result can wait on the server.
    m_connection.waitForServer([this] { m_rows.reset(); });
}

bool LibpqRows::next()
{
    return m_connection.waitForServer([this] { return m_rows->next(); });
}

bool LibpqRows::readsThroughCopy() const
{
    return m_rows->copies();
}

QVariant LibpqRows::value(int column) const
{
    if (!m_rows->hasRow() || m_rows->isNull(column))
        return QVariant();
    return PostgresValue::delivered(m_rows->typeOid(column), m_rows->text(column), m_rows->length(column), m_types[size_t(column)]);
}

void LibpqRows::appendText(int column, QString &out, const FormatSettings &settings) const
{
    if (m_rows->hasRow() && !m_rows->isNull(column))
        PostgresValue::appendText(out, m_rows->typeOid(column), m_rows->text(column), m_rows->length(column),
                                  m_types[size_t(column)], settings);
}
