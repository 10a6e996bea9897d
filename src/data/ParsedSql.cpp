#include "ParsedSql.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

QString ParsedSql::substituted(const QString &sql, const std::function<QString(int index)> &textOf) const
{
    QString result = sql;
    for (int i = int(occurrences.size()) - 1; i >= 0; --i) {
        const Occurrence &o = occurrences.at(i);
        result.replace(o.position, o.length, textOf(o.index));
    }
    return result;
}

ParsedSql ParsedSql::parse(const QString &sql)
{
    ParsedSql parsed;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && (sql.at(i + 1) == QLatin1Char(':') || sql.at(i + 1) == QLatin1Char('='))) {
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                int index = -1;
                for (int k = 0; k < parsed.names.size(); ++k) {
                    if (parsed.names.at(k).compare(name, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    index = int(parsed.names.size());
                    parsed.names.append(name);
                }
                parsed.occurrences.append({i, j - i, index});
            }
            i = j;
        } else {
            ++i;
        }
    }
    return parsed;
}
