#pragma once

#include "Dpi.h"

#include <QByteArray>
#include <QSqlField>
#include <QVariant>
#include <QtSql/qtsqlglobal.h>

// The conversions between ODPI's structures and Qt's values, apart from any
// call into the client so that tests build them from ODPI's own structures.
namespace OracleValues {

// The OCI type codes that Qt's QOCI driver reports as a field's type id:
// the Oracle dialect classifies a column from them, whichever driver read it.
enum OciTypeCode {
    SqltChr = 1, SqltNum = 2, SqltLng = 8, SqltRid = 11, SqltDat = 12, SqltBin = 23, SqltLbi = 24,
    SqltAfc = 96, SqltIBFloat = 100, SqltIBDouble = 101, SqltClob = 112, SqltBlob = 113,
    SqltTimestamp = 187, SqltTimestampTz = 188, SqltIntervalYm = 189, SqltIntervalDs = 190, SqltTimestampLtz = 232,
};

/// A result column as QOCI describes it: the OCI type code as type id; for
/// a NUMBER its precision as length (38 when Oracle says 0) and its scale as
/// precision (-127 when no precision was declared); a text's length in characters.
QSqlField describe(const QString &name, const dpiDataTypeInfo &type, bool nullable, const QString &table = QString());

/// How a column is fetched: numbers as their exact text, large objects
/// whole (no locator round trips), everything else in its own type.
struct Fetch
{
    dpiOracleTypeNum oracleType;
    dpiNativeTypeNum nativeType;
    bool defineOwn; // false: ODPI's default define fits
};
Fetch fetchAs(const dpiDataTypeInfo &type);

/// A fetched value as Qt receives it: NULL as a null value of the column's
/// type; a NUMBER as its text ("-12.5") under high precision, else as the
/// policy's type; dates and time stamps as date-times; texts in UTF-8.
QVariant toVariant(const dpiData &data, dpiNativeTypeNum nativeType, dpiOracleTypeNum oracleType,
                   QSql::NumericalPrecisionPolicy policy);

/// A value to bind: a number as Oracle NUMBER (so that a comparison with a
/// NUMBER column keeps its index), a date or date-time as DATE, a text as
/// VARCHAR2 in UTF-8, bytes as RAW, an OracleDriver::NumberText as NUMBER
/// from its text; a null keeps its type.
struct Bind
{
    dpiOracleTypeNum oracleType = DPI_ORACLE_TYPE_VARCHAR;
    dpiNativeTypeNum nativeType = DPI_NATIVE_TYPE_BYTES;
    bool isNull = true;
    dpiDataBuffer value{}; // numbers and time stamps
    QByteArray bytes;      // texts and bytes
};
Bind bindOf(const QVariant &value);

} // namespace OracleValues
