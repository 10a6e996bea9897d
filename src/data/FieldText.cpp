#include "FieldText.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace FieldText {

void appendDouble(QString &out, double value, QChar decimalSeparator)
{
    if (std::isnan(value)) {
        out += QLatin1String("NAN");
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? QLatin1String("INF") : QLatin1String("-INF");
        return;
    }
    if (value == 0.0) {
        out += QLatin1Char('0');
        return;
    }

    // 15 significant digits, correctly rounded, always with '.' and "e":
    // std::to_chars never reads the process locale (printf would write a
    // comma under a Brazilian LC_NUMERIC).
    char scientific[64];
    const std::to_chars_result r = std::to_chars(scientific, scientific + sizeof scientific, value,
                                                 std::chars_format::scientific, 14); // [-]d.dddddddddddddde±XX
    const char *p = scientific;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[20];
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    ++p; // the exponent of the first digit
    int exponent = 0;
    std::from_chars(p + (*p == '+' ? 1 : 0), r.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count; // no trailing zeros in a fraction
    if (count == 1 && digits[0] == '0') {
        out += QLatin1Char('0');
        return;
    }

    // Plain decimal form: at most 309 integer digits, or "0." and 323 zeros before 15 digits.
    char plain[512];
    int length = 0;
    int separatorAt = -1;
    if (negative)
        plain[length++] = '-';
    if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        for (int i = 0; i < std::min(count, integerDigits); ++i)
            plain[length++] = digits[i];
        for (int i = count; i < integerDigits; ++i)
            plain[length++] = '0';
        if (count > integerDigits) {
            separatorAt = length;
            plain[length++] = '.';
            for (int i = integerDigits; i < count; ++i)
                plain[length++] = digits[i];
        }
    } else {
        plain[length++] = '0';
        separatorAt = length;
        plain[length++] = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            plain[length++] = '0';
        for (int i = 0; i < count; ++i)
            plain[length++] = digits[i];
    }
    const qsizetype start = out.size();
    out += QLatin1String(plain, length);
    if (separatorAt >= 0)
        out[start + separatorAt] = decimalSeparator;
}

QString formatDouble(double value, QChar decimalSeparator)
{
    QString text;
    appendDouble(text, value, decimalSeparator);
    return text;
}

QString canonicalDecimal(const QString &text)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    const int dot = s.indexOf(QLatin1Char('.'));
    QString integerPart = dot < 0 ? s : s.left(dot);
    const QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    if (integerPart.isEmpty() && fraction.isEmpty())
        return QString();
    for (QChar c : integerPart + fraction) {
        if (!c.isDigit() || c.unicode() > '9')
            return QString();
    }
    while (integerPart.size() > 1 && integerPart.startsWith(QLatin1Char('0')))
        integerPart.remove(0, 1);
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");
    QString result = integerPart;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    const bool zero = (integerPart + fraction).count(QLatin1Char('0')) == (integerPart + fraction).size();
    if (negative && !zero)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString formatDecimal(const QString &canonical, QChar decimalSeparator)
{
    QString s = canonical;
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        else
            s[dot] = decimalSeparator;
    }
    if (s == QLatin1String("-0"))
        return QStringLiteral("0");
    return s;
}

QString format(const QVariant &value, FieldType type, const FormatSettings &settings)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
        return QString::number(value.toLongLong());
    case FieldType::Decimal:
        return formatDecimal(value.toString(), settings.decimalSeparator);
    case FieldType::Double:
        return formatDouble(value.toDouble(), settings.decimalSeparator);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(settings.shortDateFormat());
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + dt.time().toString(settings.longTimeFormat());
        return text;
    }
    case FieldType::Date:
        return value.toDate().toString(settings.shortDateFormat());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray());
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        break;
    }
    return value.toString();
}

} // namespace FieldText
