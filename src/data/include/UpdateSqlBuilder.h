#pragma once

#include "DbField.h"
#include "DbParams.h"

#include <QString>
#include <QVariant>
#include <QVector>

// Generates the INSERT, UPDATE and DELETE that apply one cached change to the
// update table, from each field's provider flags:
// - INSERT writes the pfInUpdate fields that hold a value;
// - UPDATE writes the pfInUpdate fields whose value changed;
// - UPDATE and DELETE find the row by its original values of the pfInKey
//   fields, or of the pfInWhere fields when no field is a key.
// Values are named parameters (:NEW_n, :OLD_n), never part of the text.
namespace UpdateSqlBuilder {

enum class Kind { Insert, Update, Delete };

struct Statement
{
    QString sql;    // empty when there is nothing to write (an update that changed nothing)
    DbParams params;
};

struct Column
{
    QString name;
    FieldType type;
    ProviderFlags flags;
    QVariant value;    // current
    QVariant original; // as fetched
};

/// The statement for one row; throws DbError when the row cannot be found
/// by any field (no pfInKey and no pfInWhere field).
Statement build(Kind kind, const QString &table, const QVector<Column> &columns);

/// How a field's value is bound.
ParamType bindTypeOf(FieldType type, const QVariant &value);

} // namespace UpdateSqlBuilder
