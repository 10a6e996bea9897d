#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The words of a short list of common English ones that `text` holds: a
// message shown to the module's users must have none. The list leaves out
// words that are Portuguese as well ("no", "a", "do").
inline QStringList englishWords(const QString &text)
{
    static const QRegularExpression words(QStringLiteral(
        "\\b(the|is|not|cannot|must|has|have|file|folder|value|field|parameter|unknown|error|unable|could|found|"
        "allowed|available|already|active|query|dataset|required|usage|warning|writing|invalid|missing|option|"
        "options|help|displays|failed|should|with|without|was|were)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = words.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}
