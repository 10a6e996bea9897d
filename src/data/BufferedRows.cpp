#include "BufferedRows.h"

#include "FieldText.h"

BufferedRows::BufferedRows(const ChangeLog &log, const int &current, std::vector<FieldType> types)
    : m_log(log)
    , m_current(current)
    , m_types(std::move(types))
{
}

bool BufferedRows::next()
{
    return m_current + 1 < m_log.size();
}

QVariant BufferedRows::value(int column) const
{
    return m_current >= 0 && m_current < m_log.size() ? m_log.row(m_current).values.at(column) : QVariant();
}

void BufferedRows::appendText(int column, QString &out, const FormatSettings &settings) const
{
    out += FieldText::format(value(column), m_types[size_t(column)], settings);
}
