/*
 * The signal handler stores the signal's number in one process-wide atomic, and everything else
 * polls it: check() between steps of work, the optional watcher thread every 20 ms, wait() every
 * 50 ms. A second signal overwrites the number of the first. The destructor ends the watcher
 * before it puts the earlier handlers back and clears the number.
 */
#include "platform/core/InterruptionScope.h"

#include "platform/core/CallAside.h"
#include "platform/core/Interrupted.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korva {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
std::atomic<int> noted{0};

extern "C" void note(int signal) { noted.store(signal, std::memory_order_relaxed); }

} // namespace

InterruptionScope::InterruptionScope(std::function<void(int signal)> onSignal)
{
    // Cleared before the handlers go in; the other way round, a signal arriving in between would
    // be lost.
    noted.store(0);
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Calls under way (a read from the server, a write) go on as if nothing had come.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
    if (!onSignal)
        return;
    m_watcher = std::thread([this, onSignal = std::move(onSignal)] {
        std::unique_lock lock(m_mutex);
        // A handler may do no more than note the signal; the watcher acts on it within 20 ms.
        while (!m_ending.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_ended; })) {
            if (const int signal = noted.load(std::memory_order_relaxed)) {
                // Released so that the destructor can take the mutex while onSignal runs; its
                // join() still waits for onSignal to return.
                lock.unlock();
                onSignal(signal);
                return;
            }
        }
    });
}

InterruptionScope::~InterruptionScope()
{
    if (m_watcher.joinable()) {
        {
            // Setting the flag under the mutex keeps the change and its notification from falling
            // between the watcher's test and its sleep.
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_ending.notify_all();
        m_watcher.join();
    }
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    noted.store(0);
}

void InterruptionScope::check()
{
    if (const int signal = noted.load(std::memory_order_relaxed))
        throw Interrupted(signal);
}

int InterruptionScope::signal() { return noted.load(std::memory_order_relaxed); }

void InterruptionScope::wait(const std::function<void()> &call, const std::function<void()> &cancel)
{
    std::mutex mutex;
    std::condition_variable ended;
    CallAside aside(call, [&] {
        // The waiter holds this mutex from its test until it sleeps, so the notification cannot
        // slip in between and cost it a full 50 ms.
        const std::lock_guard lock(mutex);
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return aside.done(); })) {
            if (noted.load(std::memory_order_relaxed))
                cancel();
        }
    }
    aside.join();
    // Comes before finish(), so that a noted signal wins over an exception that the cancelled call
    // ended with.
    check();
    aside.finish();
}

} // namespace korva
