#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct pg_conn;
struct pg_cancel;

// Watches one libpq session from a thread of its own while it is open, for
// what libpq has no answer to once connected:
// - a server or proxy that stops answering while the network still
//   acknowledges (keepalives and the TCP user timeout then never fail): a
//   single wait longer than the limit shuts the session's socket, so that
//   the blocked call returns with an error instead of waiting for ever;
// - a stop request of the process (StopRequest): the statement being waited
//   on then is cancelled on the server, and the session stays usable.
//
// The session's own thread marks each wait with begin() and end(): two
// stores, cheap enough to mark every row read. The watch looks five times a
// second. It must be destroyed before the session is closed.
class ServerWaitWatch
{
public:
    /// `limitSeconds` 0: no limit on a wait, stop requests only.
    ServerWaitWatch(pg_conn *session, int limitSeconds);
    ~ServerWaitWatch();
    ServerWaitWatch(const ServerWaitWatch &) = delete;
    ServerWaitWatch &operator=(const ServerWaitWatch &) = delete;

    void begin() noexcept { m_mark.store((++m_waits << 1) | 1, std::memory_order_relaxed); }
    void end() noexcept { m_mark.store(m_waits << 1, std::memory_order_relaxed); }

    /// True once a wait outlasted the limit and the socket was shut.
    bool stalled() const noexcept { return m_stalled.load(); }
    int limitSeconds() const { return m_limitSeconds; }

private:
    void watch();

    const int m_socket;
    const int m_limitSeconds;
    pg_cancel *const m_cancel;
    std::uint64_t m_waits = 0;                // the session's thread only
    std::atomic<std::uint64_t> m_mark{0};     // the current wait's number, times two, plus one while waiting
    std::atomic<bool> m_stalled{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};
