/*
 * Wakes or waits on a socket through POSIX calls.
 */
#include "Sockets.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

void interruptSocket(int socket) noexcept
{
    ::shutdown(socket, SHUT_RDWR);
}

bool waitForSocket(int socket, bool forWrite, int milliseconds) noexcept
{
    pollfd entry{socket, short(forWrite ? POLLOUT : POLLIN), 0};
    const int ready = ::poll(&entry, 1, milliseconds);
    // Error or hang-up events also make the count nonzero, so they count as ready.
    return ready != 0 && !(ready < 0 && errno == EINTR);
}
