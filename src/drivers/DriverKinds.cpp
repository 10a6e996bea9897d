#include "DriverKind.h"

#include "DbError.h"
#include "OracleKinds.h"
#include "PostgresKind.h"
#include "SqlDialect.h"

// The one place that knows the drivers' names, and so the one place that
// links the drivers' folders to the data layer's connections.

namespace {

const OracleKind &oracleKind()
{
    static const OracleKind kind;
    return kind;
}

const QociKind &qociKind()
{
    static const QociKind kind;
    return kind;
}

const PostgresKind &postgresKind()
{
    static const PostgresKind kind;
    return kind;
}

} // namespace

QString OracleKind::name() const
{
    return QStringLiteral("ORACLE");
}

QString QociKind::name() const
{
    return QStringLiteral("QOCI");
}

QString PostgresKind::name() const
{
    return QStringLiteral("QPSQL");
}

const DriverKind &DriverKind::named(const QString &driverName)
{
    for (const DriverKind *kind : {static_cast<const DriverKind *>(&oracleKind()), static_cast<const DriverKind *>(&qociKind()),
                                   static_cast<const DriverKind *>(&postgresKind())}) {
        if (driverName == kind->name())
            return *kind;
    }
    throw DbError(QStringLiteral("Driver de banco de dados '%1' não suportado (são suportados %2, %3 e %4).")
                      .arg(driverName, oracleKind().name(), qociKind().name(), postgresKind().name()));
}

const DriverKind &DriverKind::standard()
{
    return oracleKind();
}

const SqlDialect &SqlDialect::oracle()
{
    return oracleKind().dialect();
}

const SqlDialect &SqlDialect::postgres()
{
    return postgresKind().dialect();
}
