#include "FieldText.h"

#include <QDateTime>

#include <charconv>
#include <string_view>
#include <cmath>

namespace FieldText {

namespace {

// Joins sign, significant digits and the decimal exponent of the first digit
// into plain decimal form, dropping trailing zeros of the fraction.
QString plainDecimal(bool negative, QString digits, int exponent, QChar separator)
{
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits == QLatin1String("0"))
        return QStringLiteral("0");

    QString integerPart;
    QString fraction;
    if (exponent >= 0) {
        const int intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            integerPart = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
        } else {
            integerPart = digits.left(intDigits);
            fraction = digits.mid(intDigits);
        }
    } else {
        integerPart = QStringLiteral("0");
        fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    QString result;
    if (negative)
        result += QLatin1Char('-');
    result += integerPart;
    if (!fraction.isEmpty())
        result += separator + fraction;
    return result;
}

} // namespace

QString formatDouble(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded, always with '.' and "e":
    // std::to_chars never reads the process locale (printf would write a
    // comma under a Brazilian LC_NUMERIC).
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, std::size_t(r.ptr - buffer)); // [-]d.dddddddddddddde±XX
    const bool negative = text.front() == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    const std::size_t e = body.find('e');
    QString digits = QString::fromLatin1(body.data(), qsizetype(e));
    digits.remove(QLatin1Char('.'));
    int exponent = 0;
    const std::string_view exponentText = body.substr(e + 1);
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0), exponentText.data() + exponentText.size(), exponent);
    return plainDecimal(negative, digits, exponent, decimalSeparator);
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
