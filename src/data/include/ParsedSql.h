#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Where a statement names its parameters. A name is ':' followed by letters,
// digits, '_', '$' or '#', outside quotes and comments; '::' and ':=' are not names.
struct ParsedSql
{
    struct Occurrence
    {
        int position = 0; // of the ':'
        int length = 0;   // ':' included
        int index = 0;    // into names
    };
    QVector<Occurrence> occurrences;
    QStringList names; // distinct, first spelling, in order of first use

    static ParsedSql parse(const QString &sql);
    /// `sql` with each occurrence replaced by `textOf(its index into names)`.
    QString substituted(const QString &sql, const std::function<QString(int index)> &textOf) const;
};
