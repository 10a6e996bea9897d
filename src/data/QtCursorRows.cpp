#include "QtCursorRows.h"

#include "ClientText.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DecimalText.h"
#include "FieldText.h"
#include "DriverKind.h"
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
    , m_currentText(m_cursor->numericalPrecisionPolicy() == QSql::HighPrecision ? connection.kind().currentText() : nullptr)
    , m_raw(m_types.size(), Raw::None)
    , m_span(m_types.size())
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
        if (m_currentText) {
            keepRawRow();
            return true;
        }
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

void QtCursorRows::keepRawRow()
{
    m_rawBytes.resize(0); // its capacity stays for the next rows
    for (int i = 0; i < m_row.size(); ++i) {
        QByteArrayView text;
        bool number = false;
        if (m_currentText(m_cursor->result(), i, &text, &number)) {
            m_raw[size_t(i)] = number ? Raw::Number : Raw::Text;
            m_span[size_t(i)] = {int(m_rawBytes.size()), int(text.size())};
            m_rawBytes.append(text);
            continue;
        }
        m_raw[size_t(i)] = Raw::None;
        const QVariant delivered = m_cursor->value(i);
        m_row[i] = ValueConversion::fromDriver(delivered, m_types[size_t(i)]);
        if (m_exactDouble[size_t(i)])
            m_delivered[i] = delivered;
    }
}

QVariant QtCursorRows::value(int column) const
{
    if (column < 0 || column >= m_row.size())
        return QVariant();
    if (m_currentText && m_raw[size_t(column)] != Raw::None) {
        // What the driver delivers for these bytes under HighPrecision: a
        // NUMBER's digits as Latin-1 text, a text as UTF-8.
        const auto [offset, length] = m_span[size_t(column)];
        const char *bytes = m_rawBytes.constData() + offset;
        const QVariant delivered = m_raw[size_t(column)] == Raw::Number ? QVariant(QString::fromLatin1(bytes, length))
                                                                       : QVariant(QString::fromUtf8(bytes, length));
        m_row[column] = ValueConversion::fromDriver(delivered, m_types[size_t(column)]);
        if (m_exactDouble[size_t(column)])
            m_delivered[column] = delivered;
        m_raw[size_t(column)] = Raw::None;
    }
    return m_row.value(column);
}

// The text forms written straight from the client's bytes, as the general
// conversion writes them; false where it must decide.
bool QtCursorRows::appendRawText(int column, QString &out, const FormatSettings &settings) const
{
    const Raw raw = m_raw[size_t(column)];
    const FieldType type = m_types[size_t(column)];
    const auto [offset, length] = m_span[size_t(column)];
    const char *bytes = m_rawBytes.constData() + offset;
    if (raw == Raw::Text) {
        if (type != FieldType::String && type != FieldType::Memo)
            return false;
        ClientText::appendUtf8(out, bytes, length); // '' is NULL: nothing
        return true;
    }
    if (isIntegerType(type))
        return ClientText::appendInteger(out, bytes, length);
    // A number's digits as they are, as for an exact Double below.
    if (type == FieldType::Decimal || (type == FieldType::Double && m_exactDouble[size_t(column)]))
        return appendDecimalText(out, bytes, length, settings.decimalSeparator);
    return false;
}

void QtCursorRows::appendText(int column, QString &out, const FormatSettings &settings) const
{
    if (m_currentText && column >= 0 && column < m_row.size() && m_raw[size_t(column)] != Raw::None
        && appendRawText(column, out, settings))
        return;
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
