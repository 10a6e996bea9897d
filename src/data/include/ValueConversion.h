#pragma once

#include "FieldType.h"
#include "FormatSettings.h"

#include <QString>
#include <QVariant>

// Conversions of values into a field's delivered type.
namespace ValueConversion {

/// A value from the driver (numbers arrive as text at full precision) in the delivered type.
QVariant fromDriver(const QVariant &value, FieldType type);

/// A value assigned by the program, in the delivered type; throws DbError
/// naming `fieldName` when it does not convert.
QVariant fromProgram(const QVariant &value, FieldType type, const QString &fieldName);

/// Text typed or printed in `settings`' form, in the delivered type; empty text is NULL.
QVariant fromText(const QString &text, FieldType type, const QString &fieldName, const FormatSettings &settings);

} // namespace ValueConversion
