/*
 * Opens the folder and asks the handle, not the path's text, which directory it is; a failure at
 * either step gives an empty string.
 */
#include "FolderIdentity.h"

#include <QDir>

#include <windows.h>

namespace FolderIdentity {

QString of(const QString &folder)
{
    // A directory opens only with backup semantics; nothing is read from it.
    const QString native = QDir::toNativeSeparators(folder);
    // Access 0 suffices to query attributes, and full sharing lets others read, write or delete
    // meanwhile.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return QString();
    BY_HANDLE_FILE_INFORMATION information;
    // A plain file opens here too, so its attributes must rule it out.
    const bool known = GetFileInformationByHandle(handle, &information)
                       && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    if (!known)
        return QString();
    // Each part is padded to eight hex digits: serial 0x1A2B gives 00001a2b.
    return QStringLiteral("%1:%2:%3")
        .arg(information.dwVolumeSerialNumber, 8, 16, QLatin1Char('0'))
        .arg(information.nFileIndexHigh, 8, 16, QLatin1Char('0'))
        .arg(information.nFileIndexLow, 8, 16, QLatin1Char('0'));
}

} // namespace FolderIdentity
