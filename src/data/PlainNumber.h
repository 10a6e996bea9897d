#pragma once

#include <QtGlobal>

// Digits, signs, point and exponent only ("-12.5", "1e+20"): a number that
// std::from_chars reads as Qt's parser does (which also takes "inf", "nan"
// and group separators, and is much slower). Any character type: libpq's
// bytes and QString's UTF-16 alike.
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
