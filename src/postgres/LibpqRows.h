#pragma once

#include "FieldType.h"
#include "RowSource.h"

#include <memory>
#include <vector>

class DbConnection;
class PostgresRowStream;

// A PostgreSQL result read one row at a time straight from libpq (see
// PostgresRowStream): each value's text form is written from libpq's text.
class LibpqRows : public RowSource
{
public:
    LibpqRows(DbConnection &connection, std::unique_ptr<PostgresRowStream> rows, std::vector<FieldType> types);
    ~LibpqRows() override; // reads what is left of the result

    bool next() override;
    QVariant value(int column) const override;
    void appendText(int column, QString &out, const FormatSettings &settings) const override;
    bool streamsThroughClient() const override { return true; }
    bool readsThroughCopy() const override;

private:
    DbConnection &m_connection;
    std::unique_ptr<PostgresRowStream> m_rows;
    std::vector<FieldType> m_types;
};
