#pragma once

#include "FieldType.h"

// How a driver classified a column before the type-mapping rules act on it.
// Numbers follow the Oracle client's classification: an exact decimal of at
// most 18 digits with at most 4 fraction digits is Bcd, every other exact
// number FmtBcd; a number without declared precision counts as 38,38.
enum class SourceKind { Other, String, Memo, Blob, Boolean, Integer, Bcd, FmtBcd, Float, DateTime, Date };

struct SourceColumn
{
    SourceKind kind = SourceKind::Other;
    int precision = 0;   // digits; 0 or less when the driver did not say
    int scale = 0;       // fraction digits; negative when the driver did not say
    int integerBytes = 0; // for SourceKind::Integer: 1, 2, 4 or 8
};

namespace TypeMapping {

/// Classifies an exact number column as Bcd or FmtBcd from its declaration.
SourceColumn classifyNumber(int precision, int scale, bool declaredWithoutPrecision);

/// Applies the connection's mapping rules (first matching rule wins); a column
/// that fits no rule keeps the driver's own type.
FieldType deliveredType(const SourceColumn &column);

} // namespace TypeMapping
