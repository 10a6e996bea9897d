#include "PostgresDialect.h"

#include "PostgresTypes.h"
#include "StatementClauses.h"

#include <QDateTime>

QString PostgresDialect::driverSql(const QString &sql, const ParsedSql &parsed) const
{
    // Each distinct name becomes one positional marker, so a name used
    // several times is bound once.
    return parsed.substituted(sql, [](int index) { return QLatin1Char('$') + QString::number(index + 1); });
}

QVariant PostgresDialect::driverValue(ParamType type, const QVariant &value) const
{
    const bool null = !value.isValid() || value.isNull();
    switch (type) {
    case ParamType::Float:
        return null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(value.toDouble());
    case ParamType::Date:
        // Sent as wall-clock text: the stand-in's columns carry no time zone.
        return null ? QVariant(QMetaType(QMetaType::QString))
                    : QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case ParamType::DateTime:
        return null ? QVariant(QMetaType(QMetaType::QString))
                    : QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case ParamType::Unknown:
        return value;
    case ParamType::Text:
    case ParamType::Decimal: // numeric reads the plain text exactly
        break;
    }
    const QString text = value.toString();
    return (null || text.isEmpty()) ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QString PostgresDialect::presentedName(const QString &reported) const
{
    return reported == reported.toLower() ? reported.toUpper() : reported;
}

QString PostgresDialect::quotedColumn(const QString &presentedName) const
{
    const bool folded = presentedName == presentedName.toUpper() && presentedName != presentedName.toLower();
    return StatementClauses::quoteIdentifier(folded ? presentedName.toLower() : presentedName);
}

QString PostgresDialect::typedParameter(const QString &name, ParamType type) const
{
    switch (type) {
    case ParamType::Float:
    case ParamType::Decimal: return QStringLiteral("CAST(:%1 AS numeric)").arg(name);
    case ParamType::Date: return QStringLiteral("CAST(:%1 AS date)").arg(name);
    case ParamType::DateTime: return QStringLiteral("CAST(:%1 AS timestamp(0))").arg(name);
    case ParamType::Text: return QStringLiteral("CAST(:%1 AS text)").arg(name);
    case ParamType::Unknown: break;
    }
    return QLatin1Char(':') + name;
}

SourceColumn PostgresDialect::classify(const QSqlField &field) const
{
    SourceColumn c;
    using namespace PgType;
    switch (unsigned(field.typeID())) {
    case Numeric:
        // QPSQL: numeric(p,s) reports p as length and s as precision; a
        // computed numeric reports -1 for both, like a NUMBER without precision.
        return TypeMapping::classifyNumber(field.length(), field.precision(),
                                           field.length() < 0 && field.precision() < 0);
    case Int2: c.kind = SourceKind::Integer; c.integerBytes = 2; return c;
    case Int4:
    case Oid: c.kind = SourceKind::Integer; c.integerBytes = 4; return c;
    case Int8: c.kind = SourceKind::Integer; c.integerBytes = 8; return c;
    case Float4:
    case Float8: c.kind = SourceKind::Float; return c;
    case Timestamp:
    case TimestampTz: c.kind = SourceKind::DateTime; return c;
    case PgType::Date: c.kind = SourceKind::Date; return c;
    case Text: c.kind = SourceKind::Memo; return c;
    case Bytea: c.kind = SourceKind::Blob; return c;
    case Bool: c.kind = SourceKind::Boolean; return c;
    case Name:
    case Bpchar:
    case Varchar: c.kind = SourceKind::String; return c;
    default: break;
    }
    c.kind = SourceKind::String;
    return c;
}

QString PostgresDialect::routineName(const QString &oracleName)
{
    QStringList parts = oracleName.split(QLatin1Char('.'));
    if (parts.size() == 3)
        return parts.at(0) + QLatin1Char('.') + parts.at(1) + QLatin1Char('_') + parts.at(2);
    return oracleName;
}

QString PostgresDialect::enableRole(const QString &role, const QString &) const
{
    // The stand-in checks the password in telka.set_role; it travels as a bound value (see SecretStatement).
    return QStringLiteral("SELECT telka.set_role('%1', :role_password)").arg(role);
}

// A session-level advisory lock: it outlives the run's commits and goes with the session.
QString PostgresDialect::takeRunLock() const
{
    // A lock the session holds already is confirmed, not taken twice
    // (advisory locks stack, and one release must free it): as Oracle's
    // DBMS_LOCK.REQUEST answers "already own". CASE tries its branches in order.
    return QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted"
                          " AND pid = pg_backend_pid() AND classid = CAST(hashtext('neogrid.run') AS oid)"
                          " AND objid = CAST(CAST(:empresa AS integer) AS oid) AND objsubid = 2) THEN 1"
                          " WHEN pg_try_advisory_lock(hashtext('neogrid.run'), CAST(:empresa AS integer)) THEN 1 ELSE 0 END"
                          " AS livre");
}

QString PostgresDialect::releaseRunLock() const
{
    return QStringLiteral("SELECT pg_advisory_unlock(hashtext('neogrid.run'), CAST(:empresa AS integer)) AS liberado");
}

QString PostgresDialect::callProcedure(const QString &name, const QStringList &arguments) const
{
    // The stand-in's procedures are functions returning void: QPSQL prepares
    // statements with parameters, and CALL cannot be prepared.
    return QStringLiteral("SELECT %1(%2)").arg(routineName(name), arguments.join(QLatin1String(", ")));
}

QString PostgresDialect::functionCall(const QString &name) const
{
    return routineName(name) + QLatin1String("()");
}

QString PostgresDialect::fromDual(const QString &) const
{
    return QString();
}

QString PostgresDialect::nextValue(const QString &sequence) const
{
    QString quoted = sequence;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("nextval('%1')").arg(quoted);
}

QString PostgresDialect::serverClock() const
{
    // The server's clock now (not the start of the transaction), to the second.
    return QStringLiteral("CAST(clock_timestamp() AS timestamp(0))");
}

QString PostgresDialect::nvl(const QString &expression, const QString &fallback) const
{
    return QStringLiteral("coalesce(%1, %2)").arg(expression, fallback);
}

QString PostgresDialect::concat(const QStringList &parts) const
{
    return QStringLiteral("nullif(concat(%1), '')").arg(parts.join(QLatin1String(", ")));
}

QString PostgresDialect::dateToChar(const QString &expression, const QString &format) const
{
    return QStringLiteral("to_char(%1, '%2')").arg(expression, format);
}

QString PostgresDialect::numberToChar(const QString &expression, const QString &format) const
{
    // Oracle fills the whole width, sign position included, with '#' on overflow;
    // PostgreSQL leaves the sign position blank.
    const QString overflow(format.size() + 1, QLatin1Char('#'));
    const QString plain = QStringLiteral("to_char(%1, '%2')").arg(expression, format);
    return QStringLiteral("(case when strpos(%1, '#') > 0 then '%2' else %1 end)").arg(plain, overflow);
}

QString PostgresDialect::decode(const QString &expression, const QString &search, const QString &result,
                                const QString &otherwise) const
{
    return QStringLiteral("(case when %1 = %2 then %3 else %4 end)").arg(expression, search, result, otherwise);
}

QString PostgresDialect::lpad(const QString &expression, int length, const QString &pad) const
{
    // Oracle turns numbers into text by itself; lpad also cuts a longer text.
    return QStringLiteral("lpad(CAST(%1 AS text), %2, CAST(%3 AS text))").arg(expression).arg(length).arg(pad);
}

QString PostgresDialect::serverToday() const
{
    return QStringLiteral("CAST(clock_timestamp() AS date)");
}

QString PostgresDialect::dateMinusDays(const QString &expression, int days) const
{
    return QStringLiteral("(%1 - %2)").arg(expression).arg(days);
}

QString PostgresDialect::datePlusDays(const QString &expression, int days) const
{
    return QStringLiteral("(%1 + %2)").arg(expression).arg(days);
}

QString PostgresDialect::binaryText(const QString &expression) const
{
    return QStringLiteral("(%1) COLLATE \"C\"").arg(expression);
}

QString PostgresDialect::firstRowOnly(const QString &selectWithWhere) const
{
    return selectWithWhere + QLatin1String(" limit 1");
}

QString PostgresDialect::asText(const QString &expression) const
{
    return QStringLiteral("CAST(%1 AS text)").arg(expression);
}

QString PostgresDialect::derivedTable(const QString &select, const QString &alias) const
{
    return QStringLiteral("(%1) %2").arg(select, alias.isEmpty() ? QStringLiteral("derived") : alias);
}

QStringList PostgresDialect::computedOnce(const QString &name, const QStringList &select) const
{
    // Since PostgreSQL 12 a WITH entry that is used once is merged into the
    // statement unless it is marked.
    return QStringList{name + QStringLiteral(" as materialized (")} << select << QStringLiteral(")");
}

SqlDialect::OuterJoin PostgresDialect::outerJoin(const QString &table, const QString &leftColumn,
                                                 const QString &rightColumn) const
{
    return {QStringLiteral(" left join %1 on %2 = %3").arg(table, leftColumn, rightColumn), QString()};
}
