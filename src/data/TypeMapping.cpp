#include "TypeMapping.h"

const char *fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::String: return "String";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
    case FieldType::Boolean: return "Boolean";
    case FieldType::SByte: return "SByte";
    case FieldType::Int16: return "Int16";
    case FieldType::Int32: return "Int32";
    case FieldType::Int64: return "Int64";
    case FieldType::Decimal: return "Decimal";
    case FieldType::Double: return "Double";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Date: return "Date";
    }
    return "?";
}

namespace TypeMapping {

SourceColumn classifyNumber(int precision, int scale, bool declaredWithoutPrecision)
{
    SourceColumn c;
    if (declaredWithoutPrecision) {
        c.kind = SourceKind::FmtBcd;
        c.precision = 38;
        c.scale = 38;
        return c;
    }
    c.precision = precision;
    c.scale = scale;
    c.kind = (precision <= 18 && scale <= 4) ? SourceKind::Bcd : SourceKind::FmtBcd;
    return c;
}

namespace {

// A precision of 0 or less passes every precision bound; a negative scale
// passes every scale bound.
bool precisionIn(const SourceColumn &c, int lo, int hi) { return c.precision <= 0 || (c.precision >= lo && c.precision <= hi); }
bool scaleIn(const SourceColumn &c, int lo, int hi) { return c.scale < 0 || (c.scale >= lo && c.scale <= hi); }

FieldType driverType(const SourceColumn &c)
{
    switch (c.kind) {
    case SourceKind::String: return FieldType::String;
    case SourceKind::Memo: return FieldType::Memo;
    case SourceKind::Blob: return FieldType::Blob;
    case SourceKind::Boolean: return FieldType::Boolean;
    case SourceKind::Integer:
        switch (c.integerBytes) {
        case 1: return FieldType::SByte;
        case 2: return FieldType::Int16;
        case 4: return FieldType::Int32;
        default: return FieldType::Int64;
        }
    case SourceKind::Bcd:
    case SourceKind::FmtBcd: return FieldType::Decimal;
    case SourceKind::Float: return FieldType::Double;
    case SourceKind::DateTime: return FieldType::DateTime;
    case SourceKind::Date: return FieldType::Date;
    case SourceKind::Other: break;
    }
    return FieldType::Unknown;
}

} // namespace

FieldType deliveredType(const SourceColumn &c)
{
    if (c.kind == SourceKind::FmtBcd && precisionIn(c, 0, 38) && scaleIn(c, 1, 38))
        return FieldType::Double;
    if (c.kind == SourceKind::Bcd && precisionIn(c, 0, 2) && scaleIn(c, 0, 0))
        return FieldType::SByte;
    if (c.kind == SourceKind::Bcd && precisionIn(c, 3, 4) && scaleIn(c, 0, 0))
        return FieldType::Int16;
    if (c.kind == SourceKind::Bcd && precisionIn(c, 5, 8) && scaleIn(c, 0, 0))
        return FieldType::Int32;
    if (c.kind == SourceKind::DateTime)
        return FieldType::DateTime;
    return driverType(c);
}

} // namespace TypeMapping
