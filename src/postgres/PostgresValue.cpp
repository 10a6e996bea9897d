/*
 * Turns the text the server sent for a column into a QVariant or into display text, choosing the
 * conversion by the column's type id. delivered() builds the driver's value first and hands it to
 * the general conversion for the field type. appendText() tries a direct form that works from the
 * bytes and formats delivered() only when that form declines. Nothing is kept between calls, and
 * SQL NULL has no handling here.
 */
#include "PostgresValue.h"

#include "ClientText.h"
#include "DecimalText.h"
#include "FieldText.h"
#include "PlainNumber.h"
#include "PostgresTypes.h"
#include "ValueConversion.h"

#include <QDate>

#include <cmath>

namespace PostgresValue {

namespace {

// A type id added here also passes isSupported(), and driverValue() then reads it as UTF-8 through
// its default branch.
bool isTextType(unsigned oid)
{
    return oid == PgType::Text || oid == PgType::Varchar || oid == PgType::Bpchar || oid == PgType::Name;
}

bool isIntegerOid(unsigned oid) { return oid == PgType::Int2 || oid == PgType::Int4 || oid == PgType::Int8; }

// A float column's text ("1.5e+300", "NaN", "-Infinity"), as QPSQL reads it.
QVariant floatValue(const char *text, int length)
{
    double d = 0;
    // Text that cannot be read gives an invalid QVariant, not 0.
    return readDouble(text, length, d) ? QVariant(d) : QVariant();
}

// The value QPSQL makes of the text, before the delivered type acts on it.
QVariant driverValue(unsigned oid, const char *text, int length)
{
    switch (oid) {
    case PgType::Bool: return bool(length > 0 && text[0] == 't');
    case PgType::Int2:
    case PgType::Int4: {
        qint64 v = 0;
        return readInteger(text, length, v) ? QVariant(int(v)) : QVariant();
    }
    case PgType::Int8: {
        // fromRawData() does not copy, so these bytes must stay valid until the number is parsed
        // below.
        const QByteArray digits = QByteArray::fromRawData(text, length);
        // The sign picks the variant's type: "-5" becomes a signed 64-bit value, "5" an unsigned
        // one.
        return text[0] == '-' ? QVariant(digits.toLongLong()) : QVariant(digits.toULongLong());
    }
    // Stays text, so no digit is lost to a double.
    case PgType::Numeric: return QString::fromLatin1(text, length);
    case PgType::Float4:
    case PgType::Float8: return floatValue(text, length);
    case PgType::Date: return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    default: break;
    }
    return QString::fromUtf8(text, length);
}

// The fast forms; false where the general conversion must decide.
bool appendDirect(QString &out, unsigned oid, const char *text, int length, FieldType type, QChar separator)
{
    if (isTextType(oid) && (type == FieldType::String || type == FieldType::Memo || type == FieldType::Unknown)) {
        ClientText::appendUtf8(out, text, length);
        return true;
    }
    if (isIntegerType(type) && (isIntegerOid(oid) || oid == PgType::Numeric))
        return ClientText::appendInteger(out, text, length);
    // A numeric's digits as they are, whatever the field: a Double's double
    // would round what has more than 15 significant digits.
    if ((type == FieldType::Decimal || type == FieldType::Double) && oid == PgType::Numeric)
        return appendDecimalText(out, text, length, separator);
    if (type == FieldType::Double && (oid == PgType::Float4 || oid == PgType::Float8)) {
        double d = 0;
        // Both checks come before anything is written, so a refused value leaves `out` untouched
        // for the general conversion.
        if (!isPlainNumber(text, length) || !readDouble(text, length, d))
            return false;
        FieldText::appendDouble(out, d, separator);
        return true;
    }
    return false;
}

} // namespace

bool isSupported(unsigned oid)
{
    switch (oid) {
    case PgType::Bool: case PgType::Int2: case PgType::Int4: case PgType::Int8:
    case PgType::Numeric: case PgType::Float4: case PgType::Float8: case PgType::Date:
        return true;
    default:
        return isTextType(oid);
    }
}

QVariant delivered(unsigned oid, const char *text, int length, FieldType type)
{
    return ValueConversion::fromDriver(driverValue(oid, text, length), type);
}

void appendText(QString &out, unsigned oid, const char *text, int length, FieldType type,
                const FormatSettings &settings)
{
    // A false return must mean that nothing was appended: the formatted text is added to the same
    // `out`, and a partial write would remain in front of it.
    if (!appendDirect(out, oid, text, length, type, settings.decimalSeparator))
        out += FieldText::format(delivered(oid, text, length, type), type, settings);
}

} // namespace PostgresValue
