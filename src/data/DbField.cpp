#include "DbField.h"

#include "DbQuery.h"
#include "FieldText.h"
#include "ValueConversion.h"

DbField::DbField(DbQuery *query, int index, const QString &name, FieldType type, const SourceColumn &source)
    : m_query(query)
    , m_index(index)
    , m_name(name)
    , m_type(type)
    , m_source(source)
{
}

bool DbField::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QVariant DbField::value() const
{
    return m_query->fieldValue(m_index);
}

QVariant DbField::oldValue() const
{
    return m_query->fieldOldValue(m_index);
}

QString DbField::asString(const FormatSettings &settings) const
{
    QString text;
    m_query->appendFieldText(m_index, text, settings);
    return text;
}

void DbField::appendText(QString &out, const FormatSettings &settings) const
{
    m_query->appendFieldText(m_index, out, settings);
}

double DbField::asFloat() const
{
    return value().toDouble();
}

qint64 DbField::asInteger() const
{
    const QVariant v = value();
    if (m_type == FieldType::Double || m_type == FieldType::Decimal)
        return qint64(v.toDouble());
    return v.toLongLong();
}

QDateTime DbField::asDateTime() const
{
    const QVariant v = value();
    return m_type == FieldType::Date ? v.toDate().startOfDay() : v.toDateTime();
}

void DbField::setValue(const QVariant &value)
{
    m_query->setFieldValue(m_index, value);
}

void DbField::setString(const QString &text, const FormatSettings &settings)
{
    m_query->setFieldValue(m_index, ValueConversion::fromText(text, m_type, m_name, settings));
}

void DbField::clear()
{
    m_query->setFieldValue(m_index, QVariant());
}

bool DbField::isModified() const
{
    return m_query->fieldModified(m_index);
}
