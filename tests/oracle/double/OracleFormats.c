/*
 * Oracle's own value formats, written independently of ODPI-C so that ODPI's
 * decoding is what the tests exercise: NUMBER as its variable-length base-100
 * form (a length byte, an exponent byte, up to 20 mantissa bytes, negatives
 * complemented and closed by 102) and DATE as OCIDate.
 */
#include "ClientDouble.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Collects the significant digits and a power of ten, regroups them into base-100 pairs, then
   encodes the sign into the bytes. "-12.5" gives digits "125" with integerDigits 2, pairs 12 and
   50, and the bytes 4, 62, 89, 51, 102. A return of 0 can leave `number` untouched or zeroed, so
   callers must not use it then. */
int cdNumberFromText(const char *text, size_t length, unsigned char number[22])
{
    size_t i = 0;
    int negative = 0;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    char digits[64];
    int count = 0, integerDigits = 0, seenPoint = 0, seenDigit = 0;
    for (; i < length; ++i) {
        const char c = text[i];
        if ((c == 'e' || c == 'E') && seenDigit) { /* an exponent, as a client's own formatting writes one */
            char *end = NULL;
            char exponentText[16];
            const size_t rest = length - i - 1;
            if (rest == 0 || rest >= sizeof exponentText)
                return 0;
            /* strtol needs a terminated string, and `text` is bounded only by `length`, hence the
               copy. */
            memcpy(exponentText, text + i + 1, rest);
            exponentText[rest] = '\0';
            const long shift = strtol(exponentText, &end, 10);
            if (*end || shift > 200 || shift < -200)
                return 0;
            /* The exponent only moves the decimal point; the digits gathered so far stay as they
               are. */
            integerDigits += (int) shift;
            break;
        }
        if (c == '.' && !seenPoint) {
            seenPoint = 1;
            continue;
        }
        if (c < '0' || c > '9')
            return 0;
        seenDigit = 1;
        /* For "0.05" the zero after the point makes integerDigits -1 and only "5" is stored: 0.5 x
           10^-1. */
        if (count == 0 && c == '0') { /* a leading zero moves the point, nothing else */
            if (seenPoint)
                --integerDigits;
            continue;
        }
        if (count >= 60)
            return 0;
        digits[count++] = c;
        if (!seenPoint)
            ++integerDigits;
    }
    if (!seenDigit)
        return 0;
    /* integerDigits keeps the magnitude: 1200 becomes "12" with integerDigits 4. */
    while (count > 0 && digits[count - 1] == '0')
        --count; /* trailing zeros carry no digit */
    memset(number, 0, 22);
    if (count == 0) { /* zero, whatever its sign: Oracle has no -0 */
        number[0] = 1;
        number[1] = 0x80;
        return 1;
    }
    /* value = 0.digits x 10^integerDigits; base 100 needs an even power */
    char aligned[66];
    int n = 0;
    /* Compared with 0 rather than 1 because the remainder of a negative odd number is -1 in C. The
       added zero keeps the value: 0.5 x 10^-1 becomes 0.05 x 10^0. */
    if (integerDigits % 2 != 0) {
        aligned[n++] = '0';
        ++integerDigits;
    }
    memcpy(aligned + n, digits, (size_t) count);
    n += count;
    if (n % 2 != 0)
        aligned[n++] = '0';
    const int pairs = n / 2;
    if (pairs > 20)
        return 0; /* more than 40 digits: more than Oracle keeps */
    const int exponent = integerDigits / 2; /* value = 0.M x 100^exponent */
    if (exponent > 62 || exponent < -65)
        return 0;
    unsigned char exponentByte = (unsigned char) (192 + exponent);
    int o = 2;
    for (int p = 0; p < pairs; ++p) {
        const int d = (aligned[2 * p] - '0') * 10 + (aligned[2 * p + 1] - '0');
        number[o++] = (unsigned char) (negative ? 101 - d : d + 1);
    }
    if (negative) {
        exponentByte = (unsigned char) ~exponentByte;
        /* Twenty pairs already fill the 22 bytes, so the closing 102 is left out. */
        if (pairs < 20)
            number[o++] = 102;
    }
    number[1] = exponentByte;
    /* The length counts the exponent byte, the mantissa and any closing 102, but not itself. */
    number[0] = (unsigned char) (o - 1);
    return 1;
}

/* Reverses cdNumberFromText: expands the pairs into decimal digits, then places the point. A
   length it cannot decode gives "?" instead of an error. */
void cdNumberToText(const unsigned char number[22], char *out, size_t outSize)
{
    int length = number[0] - 1;
    const unsigned char exponentByte = number[1];
    if (length <= 0 || length > 20) {
        snprintf(out, outSize, length == 0 && exponentByte == 0x80 ? "0" : "?");
        return;
    }
    /* The top bit of the exponent byte is set for zero and positive numbers; complementing clears
       it for negatives. */
    const int negative = (exponentByte & 0x80) == 0;
    const int exponent = (negative ? (unsigned char) ~exponentByte : exponentByte) - 192;
    if (negative && number[1 + length] == 102)
        --length;
    char digits[48];
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const int d = negative ? 101 - number[2 + i] : number[2 + i] - 1;
        digits[n++] = (char) ('0' + d / 10);
        digits[n++] = (char) ('0' + d % 10);
    }
    int point = exponent * 2; /* digits before the point */
    int start = 0;
    /* A pair below 10 starts with a zero; dropping it moves the point too. 100 is stored as pair
       01 with exponent 2, so point goes from 4 to 3. */
    while (start < n - 1 && digits[start] == '0') {
        ++start;
        --point;
    }
    /* Only zeros after the point are dropped: 12.50 becomes 12.5. */
    while (n > start + 1 && digits[n - 1] == '0' && n > start + point)
        --n;
    char text[128];
    int o = 0;
    if (negative)
        text[o++] = '-';
    if (point <= 0) {
        text[o++] = '0';
        text[o++] = '.';
        for (int z = point; z < 0; ++z)
            text[o++] = '0';
        for (int i = start; i < n; ++i)
            text[o++] = digits[i];
    } else {
        /* Positions beyond the stored digits are zeros, which turns the single digit of 100 back
           into "100". */
        for (int i = 0; i < point; ++i)
            text[o++] = start + i < n ? digits[start + i] : '0';
        if (start + point < n) {
            text[o++] = '.';
            for (int i = start + point; i < n; ++i)
                text[o++] = digits[i];
        }
    }
    text[o] = '\0';
    snprintf(out, outSize, "%s", text);
}

int cdDateFromText(const char *text, size_t length, cdOciDate *date)
{
    char buffer[32];
    if (length >= sizeof buffer)
        return 0;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    /* The final %c catches a character after the seconds as a seventh field, which is refused.
       Three fields leave the time at midnight; a partial time gives four or five and fails. */
    const int fields = sscanf(buffer, "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (!(fields == 3 || fields == 6) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return 0;
    date->year = (int16_t) y;
    date->month = (uint8_t) mo;
    date->day = (uint8_t) d;
    date->hour = (uint8_t) h;
    date->minute = (uint8_t) mi;
    date->second = (uint8_t) s;
    return 1;
}

/* The time is written even at midnight, so a date read without one comes back with 00:00:00. */
void cdDateToText(const cdOciDate *date, char *out, size_t outSize)
{
    snprintf(out, outSize, "%04d-%02d-%02d %02d:%02d:%02d", date->year, date->month, date->day, date->hour,
             date->minute, date->second);
}
