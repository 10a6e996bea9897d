#pragma once

#include <QLoggingCategory>

struct pg_conn;

// libpq writes what the server says outside a statement's answer (a
// warning, a session ended while idle) to standard error itself, raw and in
// English. Each session's notices go instead through the "neogrid.server"
// category, in the module's words: the command-line tool reports them, a
// host sees them as Qt warnings.
Q_DECLARE_LOGGING_CATEGORY(lcServerNotices)

void routeServerNotices(pg_conn *session);
