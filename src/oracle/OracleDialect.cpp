#include "OracleDialect.h"

#include "OracleDriver.h"
#include "StatementClauses.h"

#include <QDateTime>

namespace {

// OCI data type codes that QOCI reports as a field's type id.
enum OciType {
    SqltChr = 1, SqltNum = 2, SqltInt = 3, SqltFlt = 4, SqltLng = 8, SqltDat = 12,
    SqltBFloat = 21, SqltBDouble = 22, SqltAfc = 96, SqltIBFloat = 100, SqltIBDouble = 101,
    SqltClob = 112, SqltBlob = 113, SqltTimestamp = 187, SqltTimestampTz = 188, SqltTimestampLtz = 232,
};

} // namespace

QString OracleDialect::driverSql(const QString &sql, const ParsedSql &) const
{
    return sql;
}

QVariant OracleDialect::driverValue(ParamType type, const QVariant &value) const
{
    const bool null = !value.isValid() || value.isNull();
    switch (type) {
    case ParamType::Float:
        return null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(value.toDouble());
    case ParamType::Date:
        return null ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(value.toDate());
    case ParamType::DateTime:
        return null ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(value.toDateTime());
    case ParamType::Unknown:
        return value;
    case ParamType::Decimal:
        // As a NUMBER from its text, which ODPI reads with '.': bound as text,
        // Oracle would read it with the session's NLS numeric characters.
        return null ? QVariant(QMetaType(QMetaType::Double))
                    : QVariant::fromValue(OracleDriver::NumberText{value.toString().toLatin1()});
    case ParamType::Text:
        break;
    }
    return null ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value.toString());
}

QString OracleDialect::typedParameter(const QString &name, ParamType) const
{
    return QLatin1Char(':') + name;
}

SourceColumn OracleDialect::classify(const QSqlField &field) const
{
    SourceColumn c;
    switch (field.typeID()) {
    case SqltNum:
    case SqltInt:
        // QOCI: the NUMBER's precision as length (38 when Oracle says 0),
        // its scale as precision (-127 when no precision was declared).
        return TypeMapping::classifyNumber(field.length(), field.precision(), field.precision() == -127);
    case SqltFlt:
    case SqltBFloat:
    case SqltBDouble:
    case SqltIBFloat:
    case SqltIBDouble:
        c.kind = SourceKind::Float;
        return c;
    case SqltDat:
    case SqltTimestamp:
    case SqltTimestampTz:
    case SqltTimestampLtz:
        c.kind = SourceKind::DateTime;
        return c;
    case SqltClob:
    case SqltLng:
        c.kind = SourceKind::Memo;
        return c;
    case SqltBlob:
        c.kind = SourceKind::Blob;
        return c;
    case SqltChr:
    case SqltAfc:
        c.kind = SourceKind::String;
        return c;
    default:
        break;
    }
    switch (field.metaType().id()) {
    case QMetaType::Double:
        return TypeMapping::classifyNumber(field.length(), field.precision(), field.precision() == -127);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        c.kind = SourceKind::DateTime;
        break;
    case QMetaType::QByteArray:
        c.kind = SourceKind::Blob;
        break;
    default:
        c.kind = SourceKind::String;
        break;
    }
    return c;
}

QString OracleDialect::enableRole(const QString &role, const QString &password) const
{
    // SET ROLE takes no bind variables: the caller vouches for the password's characters.
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY %2").arg(role, password);
}

// DBMS_LOCK's user lock, held by the session (release_on_commit false) so
// that it outlives the run's commits; timeout 0: a busy lock answers at once
// (result 1), and one this session already holds (4) counts as taken.
QString OracleDialect::takeRunLock() const
{
    return QStringLiteral("DECLARE h VARCHAR2(128); r INTEGER; BEGIN"
                          " DBMS_LOCK.ALLOCATE_UNIQUE('NEOGRID_RUN_' || TO_CHAR(:empresa), h);"
                          " r := DBMS_LOCK.REQUEST(h, DBMS_LOCK.X_MODE, 0, FALSE);"
                          " IF r NOT IN (0, 4) THEN RAISE_APPLICATION_ERROR(-20001, '%1'); END IF; END;")
        .arg(QLatin1String(kRunLockBusy));
}

QString OracleDialect::releaseRunLock() const
{
    return QStringLiteral("DECLARE h VARCHAR2(128); r INTEGER; BEGIN"
                          " DBMS_LOCK.ALLOCATE_UNIQUE('NEOGRID_RUN_' || TO_CHAR(:empresa), h);"
                          " r := DBMS_LOCK.RELEASE(h); END;");
}

QString OracleDialect::callProcedure(const QString &name, const QStringList &arguments) const
{
    const QString call = arguments.isEmpty() ? name : QStringLiteral("%1(%2)").arg(name, arguments.join(QLatin1Char(',')));
    return QStringLiteral("BEGIN %1; END;").arg(call);
}

QString OracleDialect::functionCall(const QString &name) const
{
    return name;
}

QString OracleDialect::fromDual(const QString &keyword) const
{
    return QStringLiteral(" %1 DUAL").arg(keyword);
}

QString OracleDialect::nextValue(const QString &sequence) const
{
    return sequence + QLatin1String(".NEXTVAL");
}

QString OracleDialect::serverClock() const
{
    return QStringLiteral("SYSDATE");
}

QString OracleDialect::nvl(const QString &expression, const QString &fallback) const
{
    return QStringLiteral("NVL(%1,%2)").arg(expression, fallback);
}

QString OracleDialect::concat(const QStringList &parts) const
{
    return parts.join(QLatin1String("||"));
}

QString OracleDialect::dateToChar(const QString &expression, const QString &format) const
{
    return QStringLiteral("to_char(%1,'%2')").arg(expression, format);
}

QString OracleDialect::numberToChar(const QString &expression, const QString &format) const
{
    return QStringLiteral("to_char(%1,'%2')").arg(expression, format);
}

QString OracleDialect::decode(const QString &expression, const QString &search, const QString &result,
                              const QString &otherwise) const
{
    return QStringLiteral("decode(%1,%2,%3, %4)").arg(expression, search, result, otherwise);
}

QString OracleDialect::lpad(const QString &expression, int length, const QString &pad) const
{
    return QStringLiteral("LPAD(%1,%2,%3)").arg(expression).arg(length).arg(pad);
}

QString OracleDialect::serverToday() const
{
    return QStringLiteral("trunc(sysdate)");
}

QString OracleDialect::dateMinusDays(const QString &expression, int days) const
{
    return QStringLiteral("%1-%2").arg(expression).arg(days);
}

QString OracleDialect::datePlusDays(const QString &expression, int days) const
{
    return QStringLiteral("%1+%2").arg(expression).arg(days);
}

QString OracleDialect::binaryText(const QString &expression) const
{
    return expression;
}

QString OracleDialect::firstRowOnly(const QString &selectWithWhere) const
{
    return selectWithWhere + QLatin1String(" and rownum = 1");
}

QString OracleDialect::asText(const QString &expression) const
{
    return expression;
}

QString OracleDialect::lobToText(const QString &expression) const
{
    return QStringLiteral("to_char(%1)").arg(expression);
}

QString OracleDialect::derivedTable(const QString &select, const QString &alias) const
{
    return alias.isEmpty() ? QStringLiteral("(%1)").arg(select) : QStringLiteral("(%1) %2").arg(select, alias);
}

QStringList OracleDialect::computedOnce(const QString &name, const QStringList &select) const
{
    // Oracle merges a WITH entry into the statement unless the hint asks for
    // a temporary table.
    QStringList lines = select;
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("select ")))
        lines.first().insert(6, QLatin1String(" /*+ materialize */"));
    return QStringList{name + QStringLiteral(" as (")} << lines << QStringLiteral(")");
}

SqlDialect::OuterJoin OracleDialect::outerJoin(const QString &table, const QString &leftColumn,
                                               const QString &rightColumn) const
{
    return {QLatin1Char(',') + table, QStringLiteral("%1 = %2 (+)").arg(leftColumn, rightColumn)};
}

QString OracleDialect::quotedColumn(const QString &presentedName) const
{
    return StatementClauses::quoteIdentifier(presentedName);
}
