#pragma once

#include "PlainNumber.h"

#include <QString>

#include <charconv>

// Text forms written straight from what a client library hands over (a
// text's UTF-8, a number's plain digits), without an intermediate value:
// libpq's text on PostgreSQL, the Oracle client's bytes through ODPI.
namespace ClientText {

/// A UTF-8 text appended (ASCII, the common case, copied as Latin-1).
inline void appendUtf8(QString &out, const char *text, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            out += QString::fromUtf8(text, length);
            return;
        }
    }
    out += QLatin1String(text, length);
}

/// A whole number's digits appended as the integer fields write them
/// ("-0012" as "-12"); false, with nothing appended, when `text` is no
/// whole number of 64 bits.
inline bool appendInteger(QString &out, const char *text, qsizetype length)
{
    qint64 v = 0;
    if (!readInteger(text, length, v))
        return false;
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
    out += QLatin1String(digits, r.ptr - digits);
    return true;
}

} // namespace ClientText
