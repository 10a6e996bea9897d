#include "SqlDialect.h"

#include "DbError.h"
#include "OracleDriver.h"
#include "OracleDialect.h"
#include "PostgresDialect.h"

const SqlDialect &SqlDialect::oracle()
{
    static const OracleDialect dialect;
    return dialect;
}

const SqlDialect &SqlDialect::postgres()
{
    static const PostgresDialect dialect;
    return dialect;
}

const SqlDialect &SqlDialect::forDriver(const QString &driverName)
{
    if (driverName == OracleDriver::name() || driverName == QLatin1String("QOCI"))
        return oracle();
    if (driverName == QLatin1String("QPSQL"))
        return postgres();
    throw DbError(QStringLiteral("Driver de banco de dados '%1' não suportado (são suportados %2, QOCI e QPSQL).").arg(driverName, OracleDriver::name()));
}
