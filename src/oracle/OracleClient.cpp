#include "OracleClient.h"

#include "OracleErrors.h"

#include "Dpi.h"

#include <mutex>

namespace OracleClient {

namespace {

std::mutex g_mutex;
dpiContext *g_context = nullptr;
// ODPI's clean-up of its global OCI environment, handed over instead of atexit (cmake/OdpiC.cmake).
void (*g_odpiCleanUp)() = nullptr;
bool g_odpiInitialised = false; // a context was created since the last clean-up

} // namespace

extern "C" int neogrid_odpi_atexit(void (*cleanUp)())
{
    g_odpiCleanUp = cleanUp; // registered once, when ODPI's code starts up
    return 0;
}

dpiContext *context(QString *problem)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_context)
        return g_context;
    dpiErrorInfo error{};
    // Lives until release() (LibExit) or the end of the process: the client library, once loaded, stays.
    if (dpiContext_create(DPI_MAJOR_VERSION, DPI_MINOR_VERSION, &g_context, &error) != DPI_SUCCESS) {
        g_context = nullptr;
        if (problem)
            *problem = OracleErrors::clientLoadMessage(error);
        return nullptr;
    }
    g_odpiInitialised = true;
    return g_context;
}

void release()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_context)
        dpiContext_destroy(g_context);
    g_context = nullptr;
    if (g_odpiInitialised && g_odpiCleanUp)
        g_odpiCleanUp();
    g_odpiInitialised = false;
}

Version version()
{
    dpiContext *c = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        c = g_context;
    }
    dpiVersionInfo info{};
    if (!c || dpiContext_getClientVersion(c, &info) != DPI_SUCCESS)
        return {};
    Version v;
    v.numbers[0] = info.versionNum;
    v.numbers[1] = info.releaseNum;
    v.numbers[2] = info.updateNum;
    v.numbers[3] = info.portReleaseNum;
    v.numbers[4] = info.portUpdateNum;
    return v;
}

QString Version::text() const
{
    if (numbers[0] == 0)
        return QString();
    return QStringLiteral("%1.%2.%3.%4.%5").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]).arg(numbers[4]);
}

} // namespace OracleClient
