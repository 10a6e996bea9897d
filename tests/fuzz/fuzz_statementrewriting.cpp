// The search dialog's statement rewriting with any statement lines, column
// names and search texts. Properties: a quoted name is one identifier (its
// quotes doubled); the statement does not depend on the search text; the
// rewrites keep the caller's lines before the markers.

#include "OracleDialect.h"
#include "PostgresDialect.h"
#include "SearchStatement.h"
#include "StatementClauses.h"

#include <QString>
#include <QStringList>

#include <cstdlib>

namespace {

bool isOneIdentifier(const QString &quoted)
{
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('"')) || !quoted.endsWith(QLatin1Char('"')))
        return false;
    const QString inner = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('"')) {
            if (i + 1 >= inner.size() || inner.at(i + 1) != QLatin1Char('"'))
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList parts = input.split(QLatin1Char('\x01'));
    QString name = parts.value(0);
    // Names are the caller's result columns; one holding a marker's text or a
    // line break would confuse the marker lines by design (they are searched as text).
    if (name.contains(QLatin1String("Clausula")) || name.contains(QLatin1Char('\n')))
        name.clear();
    const QString text = parts.value(1);
    const QStringList lines = parts.value(2).split(QLatin1Char('\n'));
    static const OracleDialect oracle;
    static const PostgresDialect postgres;
    for (const SqlDialect *d : {static_cast<const SqlDialect *>(&oracle), static_cast<const SqlDialect *>(&postgres)}) {
        if (!isOneIdentifier(d->quotedColumn(name)))
            std::abort();
        for (const char *op : {"Iniciado", "Finalizado", "Contendo", "=", "<>"}) {
            for (auto letterCase : {SearchStatement::LetterCase::Upper, SearchStatement::LetterCase::Lower,
                                    SearchStatement::LetterCase::AsTyped}) {
                // The statement is the same whatever was typed: the text only
                // ever travels as the bound value.
                const auto condition = SearchStatement::whereLine(*d, name, QLatin1String(op), text, letterCase);
                const auto reference = SearchStatement::whereLine(*d, name, QLatin1String(op), QString(), letterCase);
                if (condition.sql != reference.sql)
                    std::abort();
            }
        }
        if (parts.value(2).contains(QLatin1String("Clausula")))
            continue; // a caller's statement with marker lines of its own
        const QStringList opened = SearchStatement::wrapped(*d, parts.value(2), name);
        const QStringList filtered = StatementClauses::withCondition(opened, QStringLiteral("WHERE 1 = 1"));
        const QStringList sorted = StatementClauses::withSearchSort(filtered, d->quotedColumn(name));
        if (!sorted.contains(QStringLiteral("WHERE 1 = 1")) || sorted.first() != opened.first())
            std::abort();
        StatementClauses::withGridSort(lines, d->quotedColumn(name));
    }
    return 0;
}
