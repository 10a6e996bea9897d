#include "UserPermissions.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ScreenStatements.h"

UserPermissions readUserPermissions(DbConnection &connection)
{
    DbQuery query(&connection);
    query.setSql(ScreenStatements::permissoesDoUsuario(connection.dialect()));
    query.open();
    UserPermissions p;
    p.noInsert = query.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    p.noUpdate = query.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    p.noDelete = query.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return p;
}
