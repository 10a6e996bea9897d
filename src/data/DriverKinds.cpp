#include "DriverKind.h"

#include "DbError.h"
#include "OracleDriver.h"
#include "OracleKinds.h"
#include "PostgresKind.h"
#include "ServerWaitWatch.h"

// The one place that knows the drivers' names.

std::unique_ptr<ServerWaitWatch> DriverKind::sessionOpened(const QSqlDatabase &, int) const
{
    return nullptr;
}

const DriverKind &DriverKind::named(const QString &driverName)
{
    static const OracleKind oracle;
    static const QociKind qoci;
    static const PostgresKind postgres;
    if (driverName == oracle.name())
        return oracle;
    if (driverName == qoci.name())
        return qoci;
    if (driverName == postgres.name())
        return postgres;
    throw DbError(QStringLiteral("Driver de banco de dados '%1' não suportado (são suportados %2, %3 e %4).")
                      .arg(driverName, oracle.name(), qoci.name(), postgres.name()));
}

QString OracleKind::name() const
{
    return OracleDriver::name();
}

QString QociKind::name() const
{
    return QStringLiteral("QOCI");
}

QString PostgresKind::name() const
{
    return QStringLiteral("QPSQL");
}
