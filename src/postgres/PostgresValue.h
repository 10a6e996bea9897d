#pragma once

#include "FieldType.h"
#include "FormatSettings.h"

#include <QString>
#include <QVariant>

// A column value as libpq delivers it (text format, UTF-8) turned into what
// the Qt path makes of it: the value QPSQL would give (high precision:
// numerics as their text), in the field's delivered type, and its text form.
namespace PostgresValue {

/// Whether values of type `oid` convert here exactly as QPSQL converts them.
bool isSupported(unsigned oid);

/// ValueConversion::fromDriver() of the value QPSQL gives for `text`.
QVariant delivered(unsigned oid, const char *text, int length, FieldType type);

/// FieldText::format() of delivered(), appended to `out`; the common kinds
/// (texts, integers, decimals, doubles) without any intermediate value.
void appendText(QString &out, unsigned oid, const char *text, int length, FieldType type,
                const FormatSettings &settings);

} // namespace PostgresValue
