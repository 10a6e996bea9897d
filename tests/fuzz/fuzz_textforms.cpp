// The text forms of values. Properties: a double's text form, read back,
// is the double rounded to 15 significant digits, with the chosen separator
// and no other; decimal texts of any shape never break canonicalDecimal or
// formatDecimal, and a canonical decimal's text form reads back to it.

#include "FieldText.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const QString comma = FieldText::formatDouble(value, QLatin1Char(','));
        const QString dot = FieldText::formatDouble(value, QLatin1Char('.'));
        if (comma.contains(QLatin1Char('.')) || QString(comma).replace(QLatin1Char(','), QLatin1Char('.')) != dot)
            std::abort();
        if (std::isfinite(value)) {
            bool ok = false;
            const double back = dot.toDouble(&ok);
            // The C library's rounding to 15 digits (ties to even), in this process's C locale.
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.14e", value);
            const double rounded = std::strtod(buffer, nullptr);
            // Near the largest doubles the 15-digit rounding itself lies beyond them: no number to read back.
            if (std::isfinite(rounded) && (!ok || back != rounded))
                std::abort();
        }
    }
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString canonical = FieldText::canonicalDecimal(text);
    if (!canonical.isEmpty()) {
        const QString shown = FieldText::formatDecimal(canonical, QLatin1Char(','));
        if (FieldText::canonicalDecimal(QString(shown).replace(QLatin1Char(','), QLatin1Char('.'))).toDouble()
            != canonical.toDouble())
            std::abort();
    }
    return 0;
}
