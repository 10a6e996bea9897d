#include "SearchStatement.h"

#include "SqlDialect.h"
#include "StatementClauses.h"
#include "TextTrim.h"

namespace SearchStatement {

namespace {

// Only the letters a to z (or A to Z) change case.
QString asciiCase(const QString &text, bool upper)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z')
            c = QChar(u - 32);
        else if (!upper && u >= 'A' && u <= 'Z')
            c = QChar(u + 32);
    }
    return result;
}

bool isPattern(const QString &operatorCaption)
{
    return operatorCaption == QLatin1String("Iniciado") || operatorCaption == QLatin1String("Finalizado")
        || operatorCaption == QLatin1String("Contendo");
}

} // namespace

QStringList operatorCaptions()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"), QStringLiteral("="),
            QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
}

QStringList wrapped(const SqlDialect &dialect, const QString &callerSql, const QString &orderField)
{
    QStringList lines = (QStringLiteral("SELECT * FROM ") + dialect.derivedTable(QLatin1Char('\n') + callerSql + QLatin1Char('\n'), QString()))
                            .split(QLatin1Char('\n'));
    lines << StatementClauses::WhereMarker << StatementClauses::OrderByMarker;
    if (!orderField.isEmpty())
        lines << StatementClauses::orderBy(dialect.quotedColumn(orderField.trimmed()));
    return lines;
}

Condition predicate(const QString &operatorCaption, const QString &text)
{
    const QString value = trimBlanksAndControls(text);
    const QString like = QStringLiteral("LIKE :") + Parameter;
    if (operatorCaption == QLatin1String("Iniciado"))
        return {like, value + QLatin1Char('%')};
    if (operatorCaption == QLatin1String("Finalizado"))
        return {like, QLatin1Char('%') + value};
    if (operatorCaption == QLatin1String("Contendo"))
        return {like, QLatin1Char('%') + value + QLatin1Char('%')};
    return {operatorCaption + QStringLiteral(" :") + Parameter, value};
}

Condition whereLine(const SqlDialect &dialect, const QString &column, const QString &operatorCaption, const QString &text,
                    LetterCase letterCase)
{
    const QString quoted = dialect.quotedColumn(column);
    QString expression;
    QString searched = text;
    switch (letterCase) {
    case LetterCase::Upper:
        searched = asciiCase(text, true);
        expression = QStringLiteral("UPPER(%1)").arg(dialect.asText(quoted));
        break;
    case LetterCase::Lower:
        searched = asciiCase(text, false);
        expression = QStringLiteral("LOWER(%1)").arg(dialect.asText(quoted));
        break;
    case LetterCase::AsTyped:
        expression = isPattern(operatorCaption) ? dialect.asText(quoted) : quoted;
        break;
    }
    const Condition condition = predicate(operatorCaption, searched);
    return {QStringLiteral("WHERE %1 %2").arg(expression, condition.sql), condition.value};
}

} // namespace SearchStatement
