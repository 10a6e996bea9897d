#pragma once

#include <QtGlobal>

#include <charconv>

// The module's one reading of numbers written by a database or a driver:
// std::from_chars, which never reads the process locale (strtod and atoi
// follow LC_NUMERIC) and is much faster than Qt's general parser (which also
// takes group separators).

// Digits, signs, point and exponent only ("-12.5", "1e+20"): a number that
// std::from_chars reads as Qt's parser does (which also takes "inf", "nan"
// and group separators). Any character type: libpq's bytes and QString's
// UTF-16 alike.
template <typename Char>
bool isPlainNumber(const Char *text, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const Char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    }
    return length > 0;
}

/// The whole of `text` as the correctly rounded double ("1.5e+300", "+2",
/// "NaN", "-Infinity"); false when it is not one number.
inline bool readDouble(const char *text, qsizetype length, double &value)
{
    const bool plus = length > 0 && text[0] == '+'; // from_chars takes no leading '+'
    if (plus && length > 1 && text[1] == '-')
        return false; // "+-2" is no number
    const std::from_chars_result r = std::from_chars(text + (plus ? 1 : 0), text + length, value);
    return length > 0 && r.ec == std::errc() && r.ptr == text + length;
}

/// As above for a plain number in UTF-16 (a driver's text); false for anything else.
inline bool readDouble(const char16_t *text, qsizetype length, double &value)
{
    char ascii[64];
    if (length >= qsizetype(sizeof ascii) || !isPlainNumber(text, length))
        return false;
    for (qsizetype i = 0; i < length; ++i)
        ascii[i] = char(text[i]);
    return readDouble(ascii, length, value);
}

/// The whole of `text` as plain signed digits ("-123") an int64 holds.
inline bool readInteger(const char *text, qsizetype length, qint64 &value)
{
    const std::from_chars_result r = std::from_chars(text, text + length, value);
    return length > 0 && r.ec == std::errc() && r.ptr == text + length;
}
