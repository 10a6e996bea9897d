#pragma once

// PostgreSQL type oids, as libpq reports a column's type and QPSQL its field's type id.
namespace PgType {
enum : unsigned {
    Bool = 16, Bytea = 17, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Oid = 26,
    Float4 = 700, Float8 = 701, Bpchar = 1042, Varchar = 1043, Date = 1082,
    Timestamp = 1114, TimestampTz = 1184, Numeric = 1700,
};
} // namespace PgType
