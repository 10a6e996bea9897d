#pragma once

class QSqlDatabase;
struct pg_conn; // libpq's PGconn

/// libpq's own connection under an open QPSQL connection, or null for any
/// other driver (whose handle is of another type) or a QPSQL that does not
/// hand out its handle.
pg_conn *libpqConnection(const QSqlDatabase &database);
