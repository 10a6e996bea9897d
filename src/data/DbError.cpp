#include "DbError.h"

#include "DriverWording.h"

#include <QSqlError>

DbError DbError::fromSql(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    const QString driver = DriverWording::portuguese(error.driverText().trimmed());
    if (db.isEmpty())
        return DbError(driver.isEmpty() ? QStringLiteral("Erro desconhecido do banco de dados.") : driver);
    const QString waited = DriverWording::whyServerEndedStatement(error.nativeErrorCode(), db);
    if (driver.isEmpty())
        return DbError(waited + db);
    return DbError(waited + driver + QLatin1String(": ") + db);
}
