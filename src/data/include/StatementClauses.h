#pragma once

#include <QString>
#include <QStringList>

// Rewriting of the filter and sort clauses of statements that screens filter
// or sort. Such statements carry the marker lines "/* Clausula WHERE */" and
// "/* Clausula ORDER BY */"; the condition and the sort line follow their
// marker. Pure text work on the statement's lines.
namespace StatementClauses {

inline constexpr QLatin1String WhereMarker("/* Clausula WHERE */");
inline constexpr QLatin1String OrderByMarker("/* Clausula ORDER BY */");

/// `name` as a quoted identifier: between double quotes, an embedded quote doubled.
QString quoteIdentifier(const QString &name);

/// "ORDER BY " and the quoted column.
QString orderBy(const QString &quotedColumn);

/// The index of the last line that contains `marker`; -1 when none does.
int lastLineContaining(const QStringList &lines, QLatin1String marker);

/// The search dialog's filter: the last WHERE marker and the lines after it up
/// to the last ORDER BY marker go (the sort stays), and the WHERE marker and
/// `condition` (a whole "WHERE ..." line) take their place; without a WHERE
/// marker both are appended.
QStringList withCondition(const QStringList &lines, const QString &condition);

/// The search dialog's sort: the last ORDER BY marker and every line after it
/// go (no marker: nothing goes); the marker and the ORDER BY line of `quotedColumn` are appended.
QStringList withSearchSort(const QStringList &lines, const QString &quotedColumn);

/// A detail screen's grid sort: as withSearchSort, except that a marker on
/// the first line counts as none and that a statement without a marker gets
/// a WHERE marker before the ORDER BY marker.
QStringList withGridSort(const QStringList &lines, const QString &quotedColumn);

} // namespace StatementClauses
