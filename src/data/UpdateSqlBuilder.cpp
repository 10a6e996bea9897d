#include "UpdateSqlBuilder.h"

#include "DbError.h"

namespace UpdateSqlBuilder {

namespace {

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) == isNull(b);
    return a == b;
}

void bind(DbParams &params, const QString &name, const Column &column, const QVariant &value)
{
    DbParam &p = params.byName(name);
    const ParamType type = bindTypeOf(column.type, value);
    switch (type) {
    case ParamType::Float: p.setFloat(value.toDouble()); break;
    case ParamType::Date: p.setDate(value.toDate()); break;
    case ParamType::DateTime: p.setDateTime(value.toDateTime()); break;
    case ParamType::Text: p.setText(value.toString()); break;
    case ParamType::Decimal: p.setDecimal(value.toString()); break;
    case ParamType::Unknown: p.setValue(value); break;
    }
    if (isNull(value))
        p.clear();
}

// The row condition: the key fields when there are any, else the pfInWhere fields.
QStringList whereClause(const QVector<Column> &columns, QStringList &paramNames, QVector<int> &paramColumns)
{
    bool hasKey = false;
    for (const Column &c : columns)
        hasKey = hasKey || c.flags.testFlag(pfInKey);
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns.at(i);
        if (hasKey ? !c.flags.testFlag(pfInKey) : !c.flags.testFlag(pfInWhere))
            continue;
        if (isNull(c.original)) {
            terms.append(c.name + QLatin1String(" IS NULL"));
        } else {
            const QString param = QStringLiteral("OLD_%1").arg(i);
            terms.append(QStringLiteral("%1 = :%2").arg(c.name, param));
            paramNames.append(param);
            paramColumns.append(i);
        }
    }
    return terms;
}

} // namespace

ParamType bindTypeOf(FieldType type, const QVariant &value)
{
    switch (type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Double:
        return ParamType::Float;
    case FieldType::Decimal: {
        // Exact decimals beyond what a double holds travel as their plain text, bound as numbers.
        QString digits = value.toString();
        digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
        return digits.size() <= 15 ? ParamType::Float : ParamType::Decimal;
    }
    case FieldType::DateTime: return ParamType::DateTime;
    case FieldType::Date: return ParamType::Date;
    case FieldType::Blob:
    case FieldType::Boolean: return ParamType::Unknown;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown: break;
    }
    return ParamType::Text;
}

Statement build(Kind kind, const QString &table, const QVector<Column> &columns)
{
    Statement st;
    QStringList names;        // parameter names in order of use
    QVector<int> newColumns;  // columns whose new value a NEW_ parameter carries
    QVector<int> oldColumns;
    QStringList oldNames;

    if (kind == Kind::Insert) {
        QStringList cols;
        QStringList values;
        for (int i = 0; i < columns.size(); ++i) {
            const Column &c = columns.at(i);
            if (!c.flags.testFlag(pfInUpdate) || isNull(c.value))
                continue;
            cols.append(c.name);
            values.append(QStringLiteral(":NEW_%1").arg(i));
            names.append(QStringLiteral("NEW_%1").arg(i));
            newColumns.append(i);
        }
        if (cols.isEmpty())
            throw DbError(QStringLiteral("Nada a incluir em %1: nenhum campo tem valor.").arg(table));
        st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, cols.join(QLatin1String(", ")), values.join(QLatin1String(", ")));
    } else {
        const QStringList where = whereClause(columns, oldNames, oldColumns);
        if (where.isEmpty())
            throw DbError(QStringLiteral("Nenhum campo de chave ou de condição para localizar o registro em %1.").arg(table));
        if (kind == Kind::Update) {
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i) {
                const Column &c = columns.at(i);
                if (!c.flags.testFlag(pfInUpdate) || sameValue(c.value, c.original))
                    continue;
                sets.append(QStringLiteral("%1 = :NEW_%2").arg(c.name).arg(i));
                names.append(QStringLiteral("NEW_%1").arg(i));
                newColumns.append(i);
            }
            if (sets.isEmpty())
                return st;
            st.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(table, sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
        } else {
            st.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QLatin1String(" AND ")));
        }
    }

    st.params.rebuild(names + oldNames);
    for (int k = 0; k < newColumns.size(); ++k)
        bind(st.params, names.at(k), columns.at(newColumns.at(k)), columns.at(newColumns.at(k)).value);
    for (int k = 0; k < oldColumns.size(); ++k)
        bind(st.params, oldNames.at(k), columns.at(oldColumns.at(k)), columns.at(oldColumns.at(k)).original);
    return st;
}

} // namespace UpdateSqlBuilder
