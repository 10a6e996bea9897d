#include "OracleDriver.h"

#include "OracleClient.h"
#include "OracleSqlDriver.h"
#include "OracleSqlResult.h"

#include "Dpi.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>

#include <mutex>

namespace OracleDriver {

namespace {

// Qt SQL keeps the driver's creator, whose code lives in this library, in
// its own global list: it must leave that list before the library goes (a
// host that keeps Qt loaded after unloading the module would otherwise call
// into unmapped code at its exit). This object goes with the library, before
// Qt SQL's globals, which it was created after.
class Registration
{
public:
    ~Registration()
    {
        if (!m_name.isEmpty())
            QSqlDatabase::registerSqlDriver(m_name, nullptr); // deletes the creator
    }
    void ensure(const QString &name)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_name.isEmpty())
            return;
        QSqlDatabase::registerSqlDriver(name, new QSqlDriverCreator<OracleSqlDriver>);
        m_name = name;
    }

private:
    std::mutex m_mutex;
    QString m_name; // once registered
};

} // namespace

void registerDriver(const QString &name)
{
    static Registration registration;
    registration.ensure(name);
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

bool currentText(const QSqlResult *result, int column, QByteArrayView *text, bool *number)
{
    // The driver's own results only; reading the current row changes nothing of it.
    auto *oracle = dynamic_cast<OracleSqlResult *>(const_cast<QSqlResult *>(result));
    return oracle && oracle->currentText(column, text, number);
}

void releaseClient()
{
    OracleClient::release();
}

QString clientVersion()
{
    return OracleClient::version().text();
}

QString serverVersion(dpiConn *connection)
{
    const char *release = nullptr;
    uint32_t releaseLength = 0;
    dpiVersionInfo version{};
    if (!connection || dpiConn_getServerVersion(connection, &release, &releaseLength, &version) != DPI_SUCCESS)
        return QString();
    return QStringLiteral("%1.%2.%3.%4.%5")
        .arg(version.versionNum)
        .arg(version.releaseNum)
        .arg(version.updateNum)
        .arg(version.portReleaseNum)
        .arg(version.portUpdateNum);
}

} // namespace OracleDriver
