#pragma once

// The few socket calls the module makes itself on the database client's
// sockets. One implementation per platform (BSD sockets, Winsock).

/// Ends every wait on a connected socket from another thread: the owner's
/// blocked read returns at once as if the peer had closed, and its later
/// writes fail. The socket stays open for its owner to close.
void interruptSocket(int socket) noexcept;

/// Waits up to `milliseconds` for `socket` to be readable (or writable when
/// `forWrite`). True when it is, or when the wait failed (the caller's next
/// call on the socket then says why); false when the time ran out or a
/// signal broke the wait.
bool waitForSocket(int socket, bool forWrite, int milliseconds) noexcept;
