#include "LibpqHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

pg_conn *libpqConnection(const QSqlDatabase &database)
{
    if (!database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // Qt names libpq's connection type "PGconn*" or, from its struct, "pg_conn*".
    const bool isLibpq = qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0;
    return isLibpq ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}
