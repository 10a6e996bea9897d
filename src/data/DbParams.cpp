#include "DbParams.h"

#include "DbError.h"

DbParam::DbParam(const QString &name)
    : m_name(name)
{
}

void DbParam::setTyped(ParamType type, const QVariant &value)
{
    m_type = type;
    m_value = value;
}

void DbParam::setFloat(double value) { setTyped(ParamType::Float, value); }
void DbParam::setDate(const QDate &value) { setTyped(ParamType::Date, value); }
void DbParam::setDateTime(const QDateTime &value) { setTyped(ParamType::DateTime, value); }
void DbParam::setText(const QString &value) { setTyped(ParamType::Text, value); }
void DbParam::setDecimal(const QString &plainText) { setTyped(ParamType::Decimal, plainText); }

void DbParam::setValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        if (m_type == ParamType::Unknown)
            m_type = ParamType::Text;
        clear();
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        setFloat(value.toDouble());
        break;
    case QMetaType::QDate:
        setDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        setDateTime(value.toDateTime());
        break;
    default:
        setText(value.toString());
        break;
    }
}

void DbParam::clear()
{
    m_value = QVariant();
}

void DbParams::rebuild(const QStringList &names)
{
    QVector<DbParam> rebuilt;
    rebuilt.reserve(names.size());
    for (const QString &name : names) {
        const DbParam *old = find(name);
        DbParam p = old ? *old : DbParam(name);
        rebuilt.append(p);
    }
    m_params = rebuilt;
}

DbParam *DbParams::find(const QString &name)
{
    for (DbParam &p : m_params) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const DbParam *DbParams::find(const QString &name) const
{
    return const_cast<DbParams *>(this)->find(name);
}

DbParam &DbParams::byName(const QString &name)
{
    if (DbParam *p = find(name))
        return *p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

QVector<const DbParam *> DbParams::bound(const QStringList &names) const
{
    QVector<const DbParam *> values;
    values.reserve(names.size());
    for (const QString &name : names) {
        const DbParam *param = find(name);
        if (!param || param->type() == ParamType::Unknown)
            throw DbError(QStringLiteral("O parâmetro '%1' não tem valor.").arg(name));
        values.append(param);
    }
    return values;
}
