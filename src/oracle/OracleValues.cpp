/*
 * Translates between Oracle's and Qt's types in both directions, keeping no state between calls.
 * For a result, a column is described as a field and given the form to fetch it in, and each
 * fetched value is then turned into a QVariant from its native and Oracle types. For a parameter,
 * a QVariant becomes an Oracle type, a native type and a buffer. The fetch form and the conversion
 * to QVariant must change together, since the second decodes what the first asks for.
 */
#include "OracleValues.h"

#include "OracleDriver.h"

#include <QDateTime>


#include <cmath>

namespace OracleValues {

namespace {

// Several ODPI types share one code, so a field's SQL type can't tell NVARCHAR from VARCHAR or
// NCLOB from CLOB. A type not listed gives 0.
int ociTypeCode(dpiOracleTypeNum type)
{
    switch (type) {
    case DPI_ORACLE_TYPE_VARCHAR:
    case DPI_ORACLE_TYPE_NVARCHAR: return SqltChr;
    case DPI_ORACLE_TYPE_CHAR:
    case DPI_ORACLE_TYPE_NCHAR: return SqltAfc;
    case DPI_ORACLE_TYPE_NUMBER:
    case DPI_ORACLE_TYPE_NATIVE_INT:
    case DPI_ORACLE_TYPE_NATIVE_UINT: return SqltNum;
    case DPI_ORACLE_TYPE_NATIVE_FLOAT: return SqltIBFloat;
    case DPI_ORACLE_TYPE_NATIVE_DOUBLE: return SqltIBDouble;
    case DPI_ORACLE_TYPE_DATE: return SqltDat;
    case DPI_ORACLE_TYPE_TIMESTAMP: return SqltTimestamp;
    case DPI_ORACLE_TYPE_TIMESTAMP_TZ: return SqltTimestampTz;
    case DPI_ORACLE_TYPE_TIMESTAMP_LTZ: return SqltTimestampLtz;
    case DPI_ORACLE_TYPE_INTERVAL_DS: return SqltIntervalDs;
    case DPI_ORACLE_TYPE_INTERVAL_YM: return SqltIntervalYm;
    case DPI_ORACLE_TYPE_CLOB:
    case DPI_ORACLE_TYPE_NCLOB: return SqltClob;
    case DPI_ORACLE_TYPE_BLOB: return SqltBlob;
    case DPI_ORACLE_TYPE_LONG_VARCHAR: return SqltLng;
    case DPI_ORACLE_TYPE_LONG_RAW: return SqltLbi;
    case DPI_ORACLE_TYPE_RAW: return SqltBin;
    case DPI_ORACLE_TYPE_ROWID: return SqltRid;
    default: return 0;
    }
}

// The type a field declares, also used for most NULLs. CLOB, ROWID, intervals and unlisted types
// fall through to text. A NUMBER is declared Double even though its value may arrive as an integer
// or as text, depending on the precision policy.
QMetaType metaTypeOf(dpiOracleTypeNum type)
{
    switch (type) {
    case DPI_ORACLE_TYPE_NUMBER:
    case DPI_ORACLE_TYPE_NATIVE_INT:
    case DPI_ORACLE_TYPE_NATIVE_UINT:
    case DPI_ORACLE_TYPE_NATIVE_FLOAT:
    case DPI_ORACLE_TYPE_NATIVE_DOUBLE: return QMetaType(QMetaType::Double);
    case DPI_ORACLE_TYPE_DATE:
    case DPI_ORACLE_TYPE_TIMESTAMP:
    case DPI_ORACLE_TYPE_TIMESTAMP_TZ:
    case DPI_ORACLE_TYPE_TIMESTAMP_LTZ: return QMetaType(QMetaType::QDateTime);
    case DPI_ORACLE_TYPE_BLOB:
    case DPI_ORACLE_TYPE_RAW:
    case DPI_ORACLE_TYPE_LONG_RAW: return QMetaType(QMetaType::QByteArray);
    default: return QMetaType(QMetaType::QString);
    }
}

QDateTime dateTimeOf(const dpiTimestamp &t, dpiOracleTypeNum type)
{
    const QDate date(t.year, t.month, t.day);
    // ODPI gives nanoseconds and QTime takes milliseconds; the rest is cut off, not rounded:
    // 123456789 becomes 123.
    const QTime time(t.hour, t.minute, t.second, int(t.fsecond / 1000000));
    // Hours and minutes of the offset are added, so both must carry the sign: -3 and -30 give
    // (-180 - 30) * 60 = -12600 seconds.
    if (type == DPI_ORACLE_TYPE_TIMESTAMP_TZ || type == DPI_ORACLE_TYPE_TIMESTAMP_LTZ)
        return QDateTime(date, time, Qt::OffsetFromUTC, (t.tzHourOffset * 60 + t.tzMinuteOffset) * 60);
    return QDateTime(date, time); // DATE and TIMESTAMP carry no zone: the session's own time
}

QVariant numberText(const QByteArray &text, QSql::NumericalPrecisionPolicy policy)
{
    bool ok = false;
    switch (policy) {
    case QSql::LowPrecisionInt32: {
        // Fails on a fraction as well as on overflow, and the value then becomes a double instead
        // of being cut: "12.5" gives 12.5 and "3000000000" gives 3000000000.0.
        const int v = text.toInt(&ok);
        return ok ? QVariant(v) : QVariant(text.toDouble());
    }
    case QSql::LowPrecisionInt64: {
        const qlonglong v = text.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(text.toDouble());
    }
    case QSql::LowPrecisionDouble: return QVariant(text.toDouble());
    case QSql::HighPrecision: break;
    }
    // High precision hands over the digits as text, so a 38-digit NUMBER loses none of them.
    return QVariant(QString::fromLatin1(text));
}

// Takes the date and time as they read in the QDateTime's own zone; nothing is converted, and the
// offset fields stay 0.
dpiTimestamp timestampOf(const QDateTime &dateTime)
{
    dpiTimestamp t{};
    const QDate d = dateTime.date();
    const QTime time = dateTime.time();
    t.year = int16_t(d.year());
    t.month = uint8_t(d.month());
    t.day = uint8_t(d.day());
    t.hour = uint8_t(time.hour());
    t.minute = uint8_t(time.minute());
    t.second = uint8_t(time.second());
    t.fsecond = 0; // DATE keeps whole seconds
    return t;
}

} // namespace

QSqlField describe(const QString &name, const dpiDataTypeInfo &type, bool nullable, const QString &table)
{
    QSqlField field(name, metaTypeOf(type.oracleTypeNum), table);
    field.setSqlType(ociTypeCode(type.oracleTypeNum));
    field.setRequiredStatus(nullable ? QSqlField::Optional : QSqlField::Required);
    switch (type.oracleTypeNum) {
    case DPI_ORACLE_TYPE_NUMBER:
        // QOCI's convention, which the dialect reads: precision 0 is Oracle's
        // "not declared" (38 digits); scale -127 marks FLOAT and plain NUMBER.
        field.setLength(type.precision == 0 ? 38 : type.precision);
        // Length holds Oracle's precision and Qt's precision holds Oracle's scale: NUMBER(10,2)
        // gives 10 and 2, plain NUMBER gives 38 and -127.
        field.setPrecision(type.scale);
        break;
    case DPI_ORACLE_TYPE_VARCHAR:
    case DPI_ORACLE_TYPE_NVARCHAR:
    case DPI_ORACLE_TYPE_CHAR:
    case DPI_ORACLE_TYPE_NCHAR:
        // The size in characters comes first; the size in bytes serves only when ODPI reports 0
        // characters.
        field.setLength(int(type.sizeInChars ? type.sizeInChars : type.dbSizeInBytes));
        field.setPrecision(0);
        break;
    case DPI_ORACLE_TYPE_RAW:
        field.setLength(int(type.dbSizeInBytes));
        break;
    default:
        // -1 is Qt's mark for a length or precision that is not known.
        field.setLength(-1);
        field.setPrecision(-1);
        break;
    }
    return field;
}

// The Oracle type returned here replaces the column's own in the result's later steps: a CLOB is
// read back as LONG_VARCHAR and a BLOB as LONG_RAW. With the last member true, describeColumns()
// defines the column itself; with false, ODPI's default definition stands.
Fetch fetchAs(const dpiDataTypeInfo &type)
{
    switch (type.oracleTypeNum) {
    case DPI_ORACLE_TYPE_NUMBER:
        // Fetched as digits, not as a double, so that numberText() can apply the precision policy
        // to the exact value.
        return {DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_BYTES, true};
    case DPI_ORACLE_TYPE_CLOB:
    case DPI_ORACLE_TYPE_NCLOB:
    case DPI_ORACLE_TYPE_LONG_VARCHAR:
        // Read as a LONG, the content comes with the row instead of a locator that needs further
        // calls.
        return {DPI_ORACLE_TYPE_LONG_VARCHAR, DPI_NATIVE_TYPE_BYTES, true};
    case DPI_ORACLE_TYPE_BLOB:
    case DPI_ORACLE_TYPE_LONG_RAW:
        return {DPI_ORACLE_TYPE_LONG_RAW, DPI_NATIVE_TYPE_BYTES, true};
    case DPI_ORACLE_TYPE_ROWID:
    case DPI_ORACLE_TYPE_INTERVAL_DS:
    case DPI_ORACLE_TYPE_INTERVAL_YM:
        return {DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, true}; // as Oracle writes them
    default:
        return {type.oracleTypeNum, type.defaultNativeTypeNum, false};
    }
}

QVariant toVariant(const dpiData &data, dpiNativeTypeNum nativeType, dpiOracleTypeNum oracleType,
                   QSql::NumericalPrecisionPolicy policy)
{
    if (data.isNull) {
        // A NULL keeps a type. For NUMBER it is text under high precision, matching the non-null
        // values, and Double under every other policy, the integer ones included.
        if (oracleType == DPI_ORACLE_TYPE_NUMBER && policy != QSql::HighPrecision)
            return QVariant(QMetaType(QMetaType::Double));
        return QVariant(oracleType == DPI_ORACLE_TYPE_NUMBER ? QMetaType(QMetaType::QString) : metaTypeOf(oracleType));
    }
    const dpiDataBuffer &v = data.value;
    switch (nativeType) {
    case DPI_NATIVE_TYPE_INT64: return QVariant(qlonglong(v.asInt64));
    case DPI_NATIVE_TYPE_UINT64: return QVariant(qulonglong(v.asUint64));
    case DPI_NATIVE_TYPE_FLOAT: return QVariant(double(v.asFloat));
    case DPI_NATIVE_TYPE_DOUBLE: return QVariant(v.asDouble);
    case DPI_NATIVE_TYPE_BOOLEAN: return QVariant(v.asBoolean != 0);
    case DPI_NATIVE_TYPE_TIMESTAMP: return QVariant(dateTimeOf(v.asTimestamp, oracleType));
    case DPI_NATIVE_TYPE_BYTES: {
        // Only borrows the fetch buffer, which later fetches reuse. Each branch below must
        // therefore return data of its own, which is why the binary case builds a second
        // QByteArray from pointer and size.
        const QByteArray bytes = QByteArray::fromRawData(v.asBytes.ptr, int(v.asBytes.length));
        if (oracleType == DPI_ORACLE_TYPE_NUMBER)
            return numberText(bytes, policy);
        if (oracleType == DPI_ORACLE_TYPE_RAW || oracleType == DPI_ORACLE_TYPE_LONG_RAW || oracleType == DPI_ORACLE_TYPE_BLOB)
            return QVariant(QByteArray(bytes.constData(), bytes.size()));
        return QVariant(QString::fromUtf8(bytes));
    }
    default: return QVariant();
    }
}

// The type comes from the QVariant's metatype even when the value is null, so a null Int still
// goes out as a NUMBER. The value set beside a NULL is not used by bindParameters().
Bind bindOf(const QVariant &value)
{
    Bind b;
    const bool null = !value.isValid() || value.isNull();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        b.oracleType = DPI_ORACLE_TYPE_NUMBER;
        b.nativeType = DPI_NATIVE_TYPE_DOUBLE;
        if (!null)
            b.value.asDouble = value.toDouble();
        // Oracle's NUMBER holds no infinity or NaN: sent as NULL would hide a fault, so as text it fails in the database.
        if (!null && !std::isfinite(b.value.asDouble)) {
            b.nativeType = DPI_NATIVE_TYPE_BYTES;
            b.bytes = value.toString().toUtf8();
        }
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        b.oracleType = DPI_ORACLE_TYPE_NUMBER;
        b.nativeType = DPI_NATIVE_TYPE_INT64;
        b.value.asInt64 = value.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        b.oracleType = DPI_ORACLE_TYPE_NUMBER;
        b.nativeType = DPI_NATIVE_TYPE_UINT64;
        // Kept apart from the signed types: a value above 9223372036854775807 would turn negative
        // as an Int64.
        b.value.asUint64 = value.toULongLong();
        break;
    case QMetaType::Bool:
        b.oracleType = DPI_ORACLE_TYPE_NUMBER;
        b.nativeType = DPI_NATIVE_TYPE_INT64;
        b.value.asInt64 = value.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate:
        b.oracleType = DPI_ORACLE_TYPE_DATE;
        b.nativeType = DPI_NATIVE_TYPE_TIMESTAMP;
        // A DATE also holds a time of day, so a plain date is sent as midnight.
        if (!null)
            b.value.asTimestamp = timestampOf(QDateTime(value.toDate(), QTime(0, 0)));
        break;
    case QMetaType::QDateTime:
        // Bound as DATE, so fractions of a second are dropped: 10:15:30.750 is sent as 10:15:30.
        b.oracleType = DPI_ORACLE_TYPE_DATE;
        b.nativeType = DPI_NATIVE_TYPE_TIMESTAMP;
        if (!null)
            b.value.asTimestamp = timestampOf(value.toDateTime());
        break;
    case QMetaType::QByteArray:
        b.oracleType = DPI_ORACLE_TYPE_RAW;
        b.nativeType = DPI_NATIVE_TYPE_BYTES;
        b.bytes = value.toByteArray();
        break;
    default:
        // A custom type has no constant id to use as a case label, so it is compared here. Its
        // digits go out as text, without passing through a double.
        if (value.metaType() == QMetaType::fromType<OracleDriver::NumberText>()) {
            b.oracleType = DPI_ORACLE_TYPE_NUMBER;
            b.nativeType = DPI_NATIVE_TYPE_BYTES;
            b.bytes = value.value<OracleDriver::NumberText>().text;
            break;
        }
        // An invalid QVariant also ends here and goes out as a NULL VARCHAR.
        b.oracleType = DPI_ORACLE_TYPE_VARCHAR;
        b.nativeType = DPI_NATIVE_TYPE_BYTES;
        b.bytes = value.toString().toUtf8();
        break;
    }
    // Oracle has no empty text: '' is NULL, as the database would store it.
    b.isNull = null || (b.nativeType == DPI_NATIVE_TYPE_BYTES && b.bytes.isEmpty());
    return b;
}

} // namespace OracleValues
