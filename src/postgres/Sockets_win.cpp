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
    // select(), not WSAPoll(): before Windows 10 2004 WSAPoll never reports a
    // connection refused to a non-blocking connect, which Winsock's select()
    // reports in its exception set (libpq waits the same way).
    const SOCKET s = static_cast<SOCKET>(socket);
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &wait) != 0;
}
