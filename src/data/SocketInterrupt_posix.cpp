#include "SocketInterrupt.h"

#include <sys/socket.h>

void interruptSocket(int socket) noexcept
{
    ::shutdown(socket, SHUT_RDWR);
}
