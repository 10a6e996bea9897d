#pragma once

#include "FieldType.h"
#include "RowSource.h"

#include <QVector>

#include <memory>
#include <vector>

class DbConnection;
class QSqlQuery;

// A result read one row at a time through Qt's forward-only cursor, each
// value converted as the field delivers it (every driver; on PostgreSQL the
// results LibpqRows does not read).
class QtCursorRows : public RowSource
{
public:
    /// `cursor` has run its statement; `types` are its fields' delivered
    /// types; `decimalText` says of each whether the driver delivers it as a
    /// decimal's digits (an exact number), whose text form keeps them all.
    QtCursorRows(DbConnection &connection, std::unique_ptr<QSqlQuery> cursor, std::vector<FieldType> types,
                 std::vector<bool> decimalText = {});
    ~QtCursorRows() override; // reads what is left of the result

    bool next() override;
    QVariant value(int column) const override { return m_row.value(column); }
    void appendText(int column, QString &out, const FormatSettings &settings) const override;

private:
    void drop();

    DbConnection &m_connection;
    std::unique_ptr<QSqlQuery> m_cursor; // until the result is read
    std::vector<FieldType> m_types;
    std::vector<bool> m_decimalText;
    QVector<QVariant> m_row;
    QVector<QVariant> m_delivered; // as the driver gave the row, where a decimal's digits are kept
};
