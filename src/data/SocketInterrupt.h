#pragma once

// Ends every wait on a connected socket from another thread: the owner's
// blocked read returns at once as if the peer had closed, and its later
// writes fail. The socket stays open for its owner to close. One
// implementation per platform (BSD sockets, Winsock).
void interruptSocket(int socket) noexcept;
