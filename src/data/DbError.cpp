#include "DbError.h"

#include <QSqlError>


DbError DbError::fromSql(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (db.isEmpty())
        return DbError(driver.isEmpty() ? QStringLiteral("Unknown database error") : driver);
    if (driver.isEmpty())
        return DbError(db);
    return DbError(driver + QLatin1String(": ") + db);
}
