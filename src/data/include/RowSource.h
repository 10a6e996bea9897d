#pragma once

#include "FormatSettings.h"

#include <QString>
#include <QVariant>

// Where an open query's rows come from: the query moves through them with
// next() and reads the current row's values, whether the rows sit in its
// buffer (BufferedRows), come through Qt's forward-only cursor
// (QtCursorRows) or straight from the client library (a driver's
// kind: DriverKind::streamedRows).
class RowSource
{
public:
    virtual ~RowSource() = default;

    /// True when there is a next row. A streamed source moves to it (at the
    /// end the connection is free again and the last row stays readable);
    /// over the buffer the query keeps the position. Throws DbError.
    virtual bool next() = 0;
    /// The current row's value of `column`, of its field's delivered type.
    virtual QVariant value(int column) const = 0;
    /// The current row's text form of `column`, appended to `out`.
    virtual void appendText(int column, QString &out, const FormatSettings &settings) const = 0;

    /// True when the rows come straight from the client library, not through Qt SQL.
    virtual bool streamsThroughClient() const { return false; }
    /// True when they come through the server's bulk output (COPY).
    virtual bool readsThroughCopy() const { return false; }
};
