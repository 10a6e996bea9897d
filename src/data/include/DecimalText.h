#pragma once

#include <QString>
#include <QStringView>

// A decimal number's text as the database wrote it ("-0012.500") in
// canonical, trimmed form ("-12,5"), as FieldText::formatDecimal(
// FieldText::canonicalDecimal()) writes it: every digit kept, so that a
// number the database computed exactly (a quantity times 1000) is written
// exactly. False, appending nothing, for anything but [-][digits][.digits]
// ("NaN", an exponent). Any character type: libpq's bytes and a driver's
// UTF-16 alike.
template <typename Char>
bool appendDecimalText(QString &out, const Char *text, qsizetype length, QChar separator)
{
    const Char *p = text, *end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const Char *integerBegin = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    const Char *integerEnd = p;
    const Char *fractionBegin = p, *fractionEnd = p;
    if (p < end && *p == '.') {
        fractionBegin = ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        fractionEnd = p;
        if (fractionBegin == fractionEnd)
            return false;
    }
    // ".5" (Oracle's text of a number below one) is 0.5; "" and "." are no number.
    if (p != end || (integerBegin == integerEnd && fractionBegin == fractionEnd))
        return false;
    while (integerEnd - integerBegin > 1 && *integerBegin == '0')
        ++integerBegin;
    while (fractionEnd > fractionBegin && fractionEnd[-1] == '0')
        --fractionEnd;
    const bool zero = fractionBegin == fractionEnd && (integerBegin == integerEnd || (integerEnd - integerBegin == 1 && *integerBegin == '0'));
    auto append = [&out](const Char *begin, const Char *finish) {
        if constexpr (sizeof(Char) == 1)
            out += QLatin1String(begin, finish - begin);
        else
            out += QStringView(begin, finish - begin);
    };
    if (negative && !zero)
        out += QLatin1Char('-');
    if (integerBegin == integerEnd)
        out += QLatin1Char('0');
    else
        append(integerBegin, integerEnd);
    if (fractionEnd > fractionBegin) {
        out += separator;
        append(fractionBegin, fractionEnd);
    }
    return true;
}
