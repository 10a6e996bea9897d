#include "StopRequest.h"

#include <atomic>

namespace {

// Lock-free atomics: what a signal handler may store to.
std::atomic<int> g_signal{0};
std::atomic<unsigned> g_generation{0};
std::atomic<bool> g_listening{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);

} // namespace

namespace StopRequest {

void listen() noexcept
{
    g_listening.store(true);
}

bool listening() noexcept
{
    return g_listening.load();
}

void request(int signal) noexcept
{
    g_signal.store(signal == 0 ? -1 : signal);
    g_generation.fetch_add(1);
}

bool requested() noexcept
{
    return g_signal.load() != 0;
}

int signal() noexcept
{
    const int value = g_signal.load();
    return value < 0 ? 0 : value;
}

unsigned generation() noexcept
{
    return g_generation.load();
}

void clear() noexcept
{
    g_signal.store(0);
}

} // namespace StopRequest
