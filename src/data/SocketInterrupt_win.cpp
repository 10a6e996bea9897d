#include "SocketInterrupt.h"

#include <winsock2.h>

void interruptSocket(int socket) noexcept
{
    // libpq hands out its SOCKET as an int.
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}
