#include "OracleClientFile.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace OracleClientFile {

QString name() { return QStringLiteral("oci.dll"); }

QString searchedPlaces() { return QStringLiteral("na pasta do ERP ou numa pasta do PATH"); }

QString locate()
{
    // ODPI first tries the folder of the module it is built into (this one).
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH + 1];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&locate), &self)) {
        const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            const QString beside = QFileInfo(QString::fromWCharArray(path, int(length))).dir().filePath(name());
            if (QFileInfo(beside).isFile())
                return QDir::toNativeSeparators(beside);
        }
    }
    // Then LoadLibrary's own search: the program's folder, the system's folders, the PATH.
    const DWORD found = SearchPathW(nullptr, L"oci.dll", nullptr, MAX_PATH, path, nullptr);
    return found > 0 && found < MAX_PATH ? QString::fromWCharArray(path, int(found)) : QString();
}

} // namespace OracleClientFile
