#pragma once

#include "FieldType.h"
#include "FormatSettings.h"

#include <QString>
#include <QVariant>

// The text form of a delivered value, as every conversion of a field to text
// (export files above all) relies on it: NULL is the empty text; integers are
// their digits; exact decimals and doubles are in plain decimal form with no
// thousands separator and no trailing zeros, doubles to 15 significant digits.
namespace FieldText {

QString format(const QVariant &value, FieldType type, const FormatSettings &settings = FormatSettings::global());

/// A double to 15 significant digits in plain decimal form ("1500", "0,25").
QString formatDouble(double value, QChar decimalSeparator);

/// formatDouble() appended to `out`, without a string of its own.
void appendDouble(QString &out, double value, QChar decimalSeparator);

/// Canonical decimal digits ("-12.500") in plain form without trailing zeros ("-12,5").
QString formatDecimal(const QString &canonical, QChar decimalSeparator);

/// Normalises a decimal text with '.' as separator ("0012.50" -> "12.50");
/// returns an empty string when the text is not a decimal number.
QString canonicalDecimal(const QString &text);

} // namespace FieldText
