#include "ServerWaitWatch.h"

#include "StopRequest.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kLookEvery{200};

} // namespace

ServerWaitWatch::ServerWaitWatch(std::function<void()> cancel, std::function<void()> giveUp, int limitSeconds)
    : m_cancel(std::move(cancel))
    , m_giveUp(std::move(giveUp))
    , m_limitSeconds(limitSeconds)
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
            if (waiting && !m_shielded.load())
                m_cancel();
        }
        if (waiting && m_limitSeconds > 0 && !m_stalled.load() && now - seenSince >= std::chrono::seconds(m_limitSeconds)) {
            m_stalled.store(true);
            m_giveUp();
        }
    }
}
