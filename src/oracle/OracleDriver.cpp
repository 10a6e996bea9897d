#include "OracleDriver.h"

#include "OracleClient.h"
#include "OracleSqlDriver.h"

#include "Dpi.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>

#include <mutex>

namespace OracleDriver {

void registerDriver()
{
    static std::once_flag once;
    std::call_once(once, [] { QSqlDatabase::registerSqlDriver(name(), new QSqlDriverCreator<OracleSqlDriver>); });
}

dpiConn *connectionHandle(const QSqlDatabase &database)
{
    const auto *driver = qobject_cast<const OracleSqlDriver *>(database.driver());
    return driver ? driver->connection() : nullptr;
}

bool breakCall(dpiConn *connection) noexcept
{
    return connection && dpiConn_breakExecution(connection) == DPI_SUCCESS;
}

QString clientProblem()
{
    QString problem;
    return OracleClient::context(&problem) ? QString() : problem;
}

QString clientVersion()
{
    return OracleClient::version().text();
}

} // namespace OracleDriver
