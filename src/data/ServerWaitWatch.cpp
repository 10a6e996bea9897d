#include "ServerWaitWatch.h"

#include "SocketInterrupt.h"
#include "StopRequest.h"

#include <libpq-fe.h>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kLookEvery{200};

} // namespace

ServerWaitWatch::ServerWaitWatch(pg_conn *session, int limitSeconds)
    : m_socket(PQsocket(session))
    , m_limitSeconds(limitSeconds)
    , m_cancel(PQgetCancel(session))
    , m_thread([this] { watch(); })
{
}

ServerWaitWatch::~ServerWaitWatch()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
    PQfreeCancel(m_cancel);
}

void ServerWaitWatch::watch()
{
    using Clock = std::chrono::steady_clock;
    std::uint64_t seenMark = m_mark.load(std::memory_order_relaxed);
    Clock::time_point seenSince = Clock::now();
    unsigned seenStops = StopRequest::generation();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, kLookEvery, [this] { return m_quit; })) {
        const std::uint64_t mark = m_mark.load(std::memory_order_relaxed);
        const bool waiting = (mark & 1) != 0;
        const Clock::time_point now = Clock::now();
        if (mark != seenMark) {
            seenMark = mark;
            seenSince = now;
        }
        // A stop cancels the wait it finds; a wait begun after it is the
        // run's own business (its history row).
        const unsigned stops = StopRequest::generation();
        if (stops != seenStops) {
            seenStops = stops;
            if (waiting && m_cancel) {
                char error[256];
                PQcancel(m_cancel, error, int(sizeof error));
            }
        }
        if (waiting && m_limitSeconds > 0 && !m_stalled.load() && now - seenSince >= std::chrono::seconds(m_limitSeconds)) {
            m_stalled.store(true);
            interruptSocket(m_socket);
        }
    }
}
