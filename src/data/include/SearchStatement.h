#pragma once

#include <QString>
#include <QStringList>

class SqlDialect;

// The statement of the search dialog: the caller's statement wrapped as a
// table, so that its result columns can be filtered and sorted, and the
// condition of a search on one result column with the value bound to its
// parameter :valor_pesquisa. The search text is always a bound value, never
// part of the statement.
namespace SearchStatement {

inline constexpr QLatin1String Parameter("valor_pesquisa");

enum class LetterCase { Upper, Lower, AsTyped };

/// The operators the dialog offers, in its order: the patterns "Iniciado",
/// "Finalizado" and "Contendo", then the comparisons.
QStringList operatorCaptions();

struct Condition
{
    QString sql;   // "LIKE :valor_pesquisa", "< :valor_pesquisa", or a whole "WHERE ..." line
    QString value; // "abc%", "abc"
};

/// "SELECT * FROM (", the caller's statement, ")", the WHERE and ORDER BY
/// markers and, when `orderField` is not empty, its ORDER BY line.
QStringList wrapped(const SqlDialect &dialect, const QString &callerSql, const QString &orderField);

/// The condition that follows the column expression for an operator caption
/// ("Iniciado", "Finalizado", "Contendo", "=", "<" ...) and a search text
/// (trimmed of characters up to blank); '%' and '_' typed keep their pattern meaning.
Condition predicate(const QString &operatorCaption, const QString &text);

/// The WHERE line on `column` (a result column's name as the dataset presents
/// it): with Upper (Lower) the column goes through UPPER (LOWER) and the
/// letters a to z of the text (A to Z) change case, accented letters as typed.
Condition whereLine(const SqlDialect &dialect, const QString &column, const QString &operatorCaption, const QString &text,
                    LetterCase letterCase);

} // namespace SearchStatement
