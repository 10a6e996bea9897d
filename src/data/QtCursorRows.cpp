#include "QtCursorRows.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DecimalText.h"
#include "FieldText.h"
#include "ValueConversion.h"

#include <QSqlError>
#include <QSqlQuery>

QtCursorRows::QtCursorRows(DbConnection &connection, std::unique_ptr<QSqlQuery> cursor, std::vector<FieldType> types,
                           std::vector<bool> exactDouble)
    : m_connection(connection)
    , m_cursor(std::move(cursor))
    , m_types(std::move(types))
    , m_exactDouble(std::move(exactDouble))
    , m_row(int(m_types.size()))
    , m_delivered(int(m_types.size()))
{
    m_exactDouble.resize(m_types.size());
}

QtCursorRows::~QtCursorRows()
{
    drop();
}

void QtCursorRows::drop()
{
    // Dropping a result read in part reads the rest of it from the server first.
    if (m_cursor)
        m_connection.waitForServer([this] { m_cursor.reset(); });
}

bool QtCursorRows::next()
{
    if (!m_cursor)
        return false;
    if (m_connection.waitForServer([this] { return m_cursor->next(); })) {
        for (int i = 0; i < m_row.size(); ++i) {
            const QVariant delivered = m_cursor->value(i);
            m_row[i] = ValueConversion::fromDriver(delivered, m_types[size_t(i)]);
            if (m_exactDouble[size_t(i)])
                m_delivered[i] = delivered;
        }
        return true;
    }
    const QSqlError error = m_cursor->lastError();
    drop();
    if (error.type() != QSqlError::NoError) {
        m_connection.throwIfStalled();
        throw DbError::fromSql(error);
    }
    return false;
}

void QtCursorRows::appendText(int column, QString &out, const FormatSettings &settings) const
{
    // A Double read from an exact number: its digits, not its double's 15.
    if (m_exactDouble[size_t(column)]) {
        const QVariant &delivered = m_delivered.at(column);
        if (delivered.metaType().id() == QMetaType::QString) {
            const QString digits = delivered.toString();
            if (appendDecimalText(out, reinterpret_cast<const char16_t *>(digits.constData()), digits.size(),
                                  settings.decimalSeparator))
                return;
        }
    }
    out += FieldText::format(value(column), m_types[size_t(column)], settings);
}
