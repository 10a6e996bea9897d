#pragma once

// The type in which a field delivers its values, after the connection's
// type-mapping rules have acted on what the driver reported.
enum class FieldType {
    Unknown,
    String,   // character column
    Memo,     // character large object
    Blob,     // binary large object
    Boolean,
    SByte,    // signed 8-bit integer
    Int16,
    Int32,
    Int64,
    Decimal,  // exact decimal, kept as its canonical digits ("-12.50")
    Double,   // binary floating point
    DateTime, // date-time stamp
    Date,
};

/// True for the character and binary large objects.
inline bool isLargeObject(FieldType t) { return t == FieldType::Memo || t == FieldType::Blob; }

/// True for the four integer kinds.
inline bool isIntegerType(FieldType t)
{
    return t == FieldType::SByte || t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::Int64;
}

/// True for every number kind.
inline bool isNumericType(FieldType t)
{
    return isIntegerType(t) || t == FieldType::Decimal || t == FieldType::Double;
}

/// A readable name ("Int16"), for messages and test output.
const char *fieldTypeName(FieldType t);
