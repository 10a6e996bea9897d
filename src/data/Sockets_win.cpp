#include "Sockets.h"

#include <winsock2.h>
#include <windows.h>

void interruptSocket(int socket) noexcept
{
    // libpq hands out its SOCKET as an int. shutdown() makes the socket's
    // later calls fail (Wine's select() also returns at once; the tests run
    // there); cancelling the socket's pending I/O ends the poll that a
    // select() in another thread waits on. Closing the socket would end the
    // wait too, but libpq closes it again later, when its value may already
    // name another socket of the process.
    const SOCKET s = static_cast<SOCKET>(socket);
    ::shutdown(s, SD_BOTH);
    ::CancelIoEx(reinterpret_cast<HANDLE>(s), nullptr);
}

bool waitForSocket(int socket, bool forWrite, int milliseconds) noexcept
{
    WSAPOLLFD entry{};
    entry.fd = static_cast<SOCKET>(socket);
    entry.events = forWrite ? POLLWRNORM : POLLRDNORM;
    return ::WSAPoll(&entry, 1, milliseconds) != 0;
}
