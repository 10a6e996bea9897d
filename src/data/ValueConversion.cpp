#include "ValueConversion.h"

#include "DbError.h"
#include "FieldText.h"
#include "PlainNumber.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace ValueConversion {

namespace {

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

DbError conversionError(const QVariant &value, FieldType type, const QString &fieldName)
{
    return DbError(QStringLiteral("'%1' não é um valor válido para o campo '%2' (%3).")
                       .arg(value.toString(), fieldName, QString::fromLatin1(fieldTypeName(type))));
}

bool inRange(qint64 v, FieldType type)
{
    switch (type) {
    case FieldType::SByte: return v >= -128 && v <= 127;
    case FieldType::Int16: return v >= -32768 && v <= 32767;
    case FieldType::Int32: return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    default: return true;
    }
}

bool isNumberVariant(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A decimal's canonical text from any number or text with '.' as separator.
QString decimalText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString();
        return FieldText::canonicalDecimal(FieldText::formatDouble(d, QLatin1Char('.')));
    }
    return FieldText::canonicalDecimal(v.toString());
}

// Values that need no conversion beyond their kind: Booleans, bytes, texts.
QVariant asIs(const QVariant &value, FieldType type)
{
    if (type == FieldType::Boolean)
        return value.toBool();
    if (type == FieldType::Blob)
        return value.toByteArray();
    return value.toString();
}

// A number the driver delivers as text ("-12.5", "1e+20") read without
// Qt's general parser (which looks for "inf", "nan" and group separators
// first): the same correctly rounded double, much faster; anything else
// takes Qt's way.
// Finite and within what a qint64 holds (with a margin for rounding).
bool holdsInt64(double d)
{
    return std::isfinite(d) && std::fabs(d) < 9.2e18;
}

double driverDouble(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        double d = 0;
        if (readDouble(reinterpret_cast<const char16_t *>(text.constData()), text.size(), d))
            return d;
    }
    return value.toDouble();
}

} // namespace

QVariant fromDriver(const QVariant &value, FieldType type)
{
    if (isNullValue(value))
        return QVariant();
    if (isIntegerType(type)) {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (ok)
            return v;
        // No whole number holds a PostgreSQL numeric's NaN (or a value past
        // 64 bits): no value, rather than a made-up one.
        const double d = value.toDouble();
        return holdsInt64(d) ? QVariant(qint64(std::llround(d))) : QVariant();
    }
    switch (type) {
    case FieldType::Decimal: {
        const QString canonical = decimalText(value);
        return canonical.isEmpty() ? QVariant(value.toString()) : QVariant(canonical);
    }
    case FieldType::Double:
        return driverDouble(value);
    case FieldType::DateTime:
        return value.metaType().id() == QMetaType::QDate ? QVariant(value.toDate().startOfDay())
                                                         : QVariant(value.toDateTime());
    case FieldType::Date:
        return value.toDate();
    default: // Booleans, bytes, texts
        break;
    }
    return asIs(value, type);
}

QVariant fromProgram(const QVariant &value, FieldType type, const QString &fieldName)
{
    if (isNullValue(value))
        return QVariant();
    if (isIntegerType(type)) {
        bool ok = false;
        qint64 v = 0;
        if (isNumberVariant(value)) {
            const double d = value.toDouble();
            ok = holdsInt64(d) && d == std::trunc(d);
            v = qint64(d);
        } else {
            v = value.toString().trimmed().toLongLong(&ok);
        }
        if (!ok || !inRange(v, type))
            throw conversionError(value, type, fieldName);
        return v;
    }
    switch (type) {
    case FieldType::Decimal: {
        const QString canonical = decimalText(value);
        if (canonical.isEmpty())
            throw conversionError(value, type, fieldName);
        return canonical;
    }
    case FieldType::Double: {
        bool ok = false;
        const double d = isNumberVariant(value) ? (ok = true, value.toDouble()) : value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw conversionError(value, type, fieldName);
        return d;
    }
    case FieldType::DateTime: {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().startOfDay();
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            throw conversionError(value, type, fieldName);
        return dt;
    }
    case FieldType::Date: {
        const QDate d = value.toDate();
        if (!d.isValid())
            throw conversionError(value, type, fieldName);
        return d;
    }
    default: // Booleans, bytes, texts
        break;
    }
    return asIs(value, type);
}

QVariant fromText(const QString &text, FieldType type, const QString &fieldName, const FormatSettings &settings)
{
    if (text.isEmpty())
        return QVariant();
    if (isNumericType(type)) {
        const QString canonical = FieldText::canonicalDecimal(settings.cNumberText(text));
        if (canonical.isEmpty())
            throw conversionError(text, type, fieldName);
        return fromProgram(type == FieldType::Double ? QVariant(canonical.toDouble()) : QVariant(canonical), type,
                           fieldName);
    }
    if (type == FieldType::DateTime || type == FieldType::Date) {
        QDateTime dt = QDateTime::fromString(text.trimmed(), settings.shortDateFormat() + QLatin1Char(' ')
                                                                 + settings.longTimeFormat());
        if (!dt.isValid())
            dt = QDate::fromString(text.trimmed(), settings.shortDateFormat()).startOfDay();
        if (!dt.isValid())
            throw conversionError(text, type, fieldName);
        return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    return fromProgram(text, type, fieldName);
}

} // namespace ValueConversion
