/*
 * Writes a failed run to the Windows Application log as one error entry, under a source kept in
 * the registry. reportFailedRun() first has registerSource() create the source's key if it is
 * absent, then opens the log, writes and closes it. A failed registration does not stop the write:
 * its message is returned only once the entry is in, and a failed write returns its own message
 * instead.
 */
#include "EventLog.h"

#include <windows.h>

#include <iterator>

namespace EventLog {

namespace {

const wchar_t kSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\NeoGrid Reridedi";
// Must equal the last part of kSourceKey, the name by which Windows looks up the source's message
// table.
const wchar_t kSource[] = L"NeoGrid Reridedi";
const DWORD kFailedRunEvent = 1; // the message table's "%1" (EventMessages.mc)

// Asks for read access only, so that a user who may not create the key can still find it.
bool registered()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace

QString registerSource()
{
    if (registered())
        return QString();
    wchar_t program[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
        // The registry counts bytes, terminating zero included: a path of 30 characters takes 62.
        status = RegSetValueExW(key, L"EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(program),
                                (length + 1) * sizeof(wchar_t));
        if (status == ERROR_SUCCESS)
            status = RegSetValueExW(key, L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&types), sizeof types);
        RegCloseKey(key);
    }
    if (status == ERROR_SUCCESS)
        return QString();
    return QStringLiteral("a origem \"%1\" não está registrada no log de eventos do Windows e este usuário não pode registrá-la"
                          " (%2): rode neogrid-export --grava-senha-papel uma vez como administrador")
        .arg(QLatin1String(sourceName()), qt_error_string(int(status)));
}

QString reportFailedRun(const QString &text)
{
    // Registered now or never: the entry is written either way, and Windows
    // shows its text without the source's message table.
    const QString notRegistered = registerSource();
    const HANDLE log = RegisterEventSourceW(nullptr, kSource);
    if (!log) {
        return QStringLiteral("a falha não foi registrada no log de eventos do Windows: %1").arg(qt_error_string(int(GetLastError())));
    }
    // One insertion string holds at most 31 839 characters.
    const QString shown = text.left(31000);
    // Points into `shown`, which must live until ReportEventW returns.
    const wchar_t *strings[] = {reinterpret_cast<const wchar_t *>(shown.utf16())};
    const bool written = ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, kFailedRunEvent, nullptr, 1, 0, strings, nullptr);
    // Taken before the log is closed, since that call may set an error code of its own.
    const DWORD error = GetLastError();
    DeregisterEventSource(log);
    if (!written)
        return QStringLiteral("a falha não foi registrada no log de eventos do Windows: %1").arg(qt_error_string(int(error)));
    return notRegistered;
}

} // namespace EventLog
