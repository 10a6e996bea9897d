#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>
#include <thread>

// Watches one database session from a thread of its own while it is open,
// for what the client library has no answer to once connected:
// - a server or proxy that stops answering while the network still
//   acknowledges (keepalives and the TCP user timeout then never fail): a
//   single wait longer than the limit gives the session up (libpq: its
//   socket is shut; Oracle: the call is broken, and the client's call
//   timeout ends what a break cannot reach), so that the blocked call
//   returns with an error instead of waiting for ever;
// - a stop request of the process (StopRequest): the statement being waited
//   on then is cancelled on the server, and the session stays usable.
//
// The session's own thread marks each wait with begin() and end(): two
// stores, cheap enough to mark every row read. The watch looks five times a
// second. It must be destroyed before the session is closed.
class ServerWaitWatch
{
public:
    /// `cancel` stops the call being waited on; `giveUp` ends every wait of
    /// the session for good. Both run on the watch's thread. `limitSeconds`
    /// 0: no limit on a wait, stop requests only. Each driver's kind makes
    /// its own (DriverKind::sessionOpened).
    ServerWaitWatch(std::function<void()> cancel, std::function<void()> giveUp, int limitSeconds);
    ~ServerWaitWatch();
    ServerWaitWatch(const ServerWaitWatch &) = delete;
    ServerWaitWatch &operator=(const ServerWaitWatch &) = delete;

    void begin() noexcept { m_mark.store((++m_waits << 1) | 1, std::memory_order_relaxed); }
    void end() noexcept { m_mark.store(m_waits << 1, std::memory_order_relaxed); }

    /// Stop requests pass by while shielded (the wait limit still holds).
    void setShieldedFromStops(bool on) noexcept { m_shielded.store(on); }
    /// True once a wait outlasted the limit and the socket was shut.
    bool stalled() const noexcept { return m_stalled.load(); }
    int limitSeconds() const { return m_limitSeconds; }

private:
    void watch();

    const std::function<void()> m_cancel;
    const std::function<void()> m_giveUp;
    const int m_limitSeconds;
    std::uint64_t m_waits = 0;                // the session's thread only
    std::atomic<std::uint64_t> m_mark{0};     // the current wait's number, times two, plus one while waiting
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_shielded{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};
