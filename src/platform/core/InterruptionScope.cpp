#include "platform/core/InterruptionScope.h"

#include "platform/core/Interrupted.h"

#include <atomic>

namespace korva {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
std::atomic<int> noted{0};

extern "C" void note(int signal)
{
    noted.store(signal, std::memory_order_relaxed);
}

} // namespace

InterruptionScope::InterruptionScope()
{
    noted.store(0);
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Calls under way (a read from the server, a write) go on as if nothing had come.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
}

InterruptionScope::~InterruptionScope()
{
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    noted.store(0);
}

void InterruptionScope::check()
{
    if (const int signal = noted.load(std::memory_order_relaxed))
        throw Interrupted(signal);
}

} // namespace korva
