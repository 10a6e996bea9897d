#pragma once

#include "DriverKind.h"
#include "FieldType.h"
#include "RowSource.h"

#include <QVector>

#include <memory>
#include <vector>

class DbConnection;
class QSqlQuery;

// A result read one row at a time through Qt's forward-only cursor, each
// value converted as the field delivers it (every driver; on the stand-in the
// results its kind does not stream). Where the driver lends its bytes (the
// module's Oracle driver) a row's numbers and texts are kept as the client
// handed them over, and their text forms are written
// from those bytes: a value becomes a QVariant only when it is asked for.
class QtCursorRows : public RowSource
{
public:
    /// `cursor` has run its statement; `types` are its fields' delivered
    /// types; `exactDouble` says of each whether it is a Double whose driver
    /// delivers an exact number's digits, which its text form keeps.
    QtCursorRows(DbConnection &connection, std::unique_ptr<QSqlQuery> cursor, std::vector<FieldType> types,
                 std::vector<bool> exactDouble = {});
    ~QtCursorRows() override; // reads what is left of the result

    bool next() override;
    QVariant value(int column) const override;
    void appendText(int column, QString &out, const FormatSettings &settings) const override;

private:
    void drop();

    DbConnection &m_connection;
    std::unique_ptr<QSqlQuery> m_cursor; // until the result is read
    std::vector<FieldType> m_types;
    std::vector<bool> m_exactDouble;
    mutable QVector<QVariant> m_row;
    mutable QVector<QVariant> m_delivered; // the exact Doubles as the driver gave them

    // The numbers and texts of the current row as the client's bytes, where
    // the driver lends them (the module's Oracle driver).
    enum class Raw : char { None, Number, Text };
    void keepRawRow();
    bool appendRawText(int column, QString &out, const FormatSettings &settings) const;
    DriverKind::CurrentText m_currentText = nullptr;
    mutable std::vector<Raw> m_raw;          // per column; None: converted in m_row
    std::vector<std::pair<int, int>> m_span; // per column: offset and length in m_rawBytes
    QByteArray m_rawBytes;                   // kept past the end, for the last row
};
