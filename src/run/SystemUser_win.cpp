#include "SystemUser.h"

#include <windows.h>

#include <iterator>

namespace SystemUser {

QString name()
{
    wchar_t buffer[257] = {};
    DWORD size = DWORD(std::size(buffer));
    if (GetUserNameW(buffer, &size))
        return QString::fromWCharArray(buffer);
    return QStringLiteral("?");
}

} // namespace SystemUser
