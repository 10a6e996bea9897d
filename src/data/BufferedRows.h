#pragma once

#include "ChangeLog.h"
#include "FieldType.h"
#include "RowSource.h"

#include <vector>

// The rows of a buffered query: its change log, at the query's position.
class BufferedRows : public RowSource
{
public:
    BufferedRows(const ChangeLog &log, const int &current, std::vector<FieldType> types);

    bool next() override;
    QVariant value(int column) const override;
    void appendText(int column, QString &out, const FormatSettings &settings) const override;

private:
    const ChangeLog &m_log;
    const int &m_current;
    std::vector<FieldType> m_types;
};
