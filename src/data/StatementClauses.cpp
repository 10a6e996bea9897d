#include "StatementClauses.h"

#include <algorithm>

namespace StatementClauses {

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString orderBy(const QString &quotedColumn)
{
    return QStringLiteral("ORDER BY ") + quotedColumn;
}

int lastLineContaining(const QStringList &lines, QLatin1String marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

QStringList withCondition(const QStringList &lines, const QString &condition)
{
    QStringList result = lines;
    const int where = lastLineContaining(result, WhereMarker);
    const int orderBy = lastLineContaining(result, OrderByMarker);
    if (where >= 0)
        result.erase(result.begin() + where, result.begin() + std::max(where, orderBy));
    const int at = where >= 0 ? where : int(result.size());
    result.insert(at, WhereMarker);
    result.insert(at + 1, condition);
    return result;
}

QStringList withSearchSort(const QStringList &lines, const QString &quotedColumn)
{
    const int marker = lastLineContaining(lines, OrderByMarker);
    QStringList result = marker >= 0 ? lines.mid(0, marker) : lines;
    result << OrderByMarker << orderBy(quotedColumn);
    return result;
}

QStringList withGridSort(const QStringList &lines, const QString &quotedColumn)
{
    const int marker = lastLineContaining(lines, OrderByMarker);
    QStringList result = lines;
    if (marker > 0)
        result = lines.mid(0, marker);
    else
        result << WhereMarker;
    result << OrderByMarker << orderBy(quotedColumn);
    return result;
}

} // namespace StatementClauses
