#include "FormatSettings.h"

#include <QRegularExpression>

#include <optional>

namespace {

std::optional<FormatSettings> &globalSettings()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

// The first character of a locale's short date format that is not a pattern letter.
QChar separatorOf(const QString &format, QChar fallback)
{
    for (QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    }
    return fallback;
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings s;
    const QString decimal = locale.decimalPoint();
    if (decimal.size() == 1)
        s.decimalSeparator = decimal.at(0);
    s.dateSeparator = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    s.timeSeparator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    return s;
}

const FormatSettings &FormatSettings::global()
{
    auto &settings = globalSettings();
    if (!settings)
        settings = fromLocale(QLocale());
    return *settings;
}

void FormatSettings::setGlobal(const FormatSettings &settings)
{
    globalSettings() = settings;
}

QString FormatSettings::shortDateFormat() const
{
    return QStringLiteral("dd%1MM%1yyyy").arg(dateSeparator);
}

QString FormatSettings::longTimeFormat() const
{
    return QStringLiteral("hh%1mm%1ss").arg(timeSeparator);
}

QString FormatSettings::cNumberText(const QString &text) const
{
    QString number = text.trimmed();
    if (decimalSeparator != QLatin1Char('.'))
        number.replace(decimalSeparator, QLatin1Char('.'));
    return number;
}

double FormatSettings::number(const QString &text, bool *ok) const
{
    QString c = cNumberText(text);
    static const QRegularExpression commaDecimal(QStringLiteral("^[+-]?[0-9]+,[0-9]+$"));
    if (commaDecimal.match(c).hasMatch())
        c.replace(QLatin1Char(','), QLatin1Char('.'));
    return c.toDouble(ok); // C locale, whatever the process's
}
