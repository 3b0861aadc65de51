#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace korva::db {

// Calls `onExpiry` once, from a thread of its own, when `limit` passes before the watchdog
// is destroyed. Destroying it waits for a call already begun, so none runs afterwards.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace korva::db
