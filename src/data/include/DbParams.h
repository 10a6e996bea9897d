#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// How a parameter's value is bound: numbers (codes included) as floating
// point, dates as dates, date-times as date-times, everything else as text.
// Decimal: an exact decimal in plain text ("-12345678901234567.89"), beyond what a double holds.
enum class ParamType { Unknown, Float, Date, DateTime, Text, Decimal };

// One named parameter of a statement. A null value binds as NULL.
class DbParam
{
public:
    explicit DbParam(const QString &name = QString());

    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }

    void setFloat(double value);
    void setDate(const QDate &value);
    void setDateTime(const QDateTime &value);
    void setText(const QString &value);
    void setDecimal(const QString &plainText);
    /// Keeps the value's own kind: a number binds as a float, a date as a date, ...
    void setValue(const QVariant &value);
    /// NULL, keeping the type.
    void clear();

private:
    void setTyped(ParamType type, const QVariant &value);

    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

// The parameters of one statement; names match without regard to letter case,
// and a name used several times is one parameter.
class DbParams
{
public:
    /// Rebuilds the list from the statement's names, keeping the values of names still used.
    void rebuild(const QStringList &names);

    int count() const { return int(m_params.size()); }
    DbParam &at(int i) { return m_params[i]; }
    const DbParam &at(int i) const { return m_params[i]; }

    /// The parameter named `name`, or nullptr.
    DbParam *find(const QString &name);
    const DbParam *find(const QString &name) const;
    /// The parameter named `name`; throws DbError when there is none.
    DbParam &byName(const QString &name);
    /// The parameters of `names` (a statement's, in order, repeats
    /// included), as a driver binds them; throws DbError naming the first
    /// that is missing or was never given a value.
    QVector<const DbParam *> bound(const QStringList &names) const;

private:
    QVector<DbParam> m_params;
};
