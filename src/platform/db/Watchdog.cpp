/*
 * Runs a timer thread that either calls the expiry function or is woken early by the destructor.
 */
#include "platform/db/Watchdog.h"

namespace korva::db {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry)
    : m_thread([this, limit, onExpiry = std::move(onExpiry)] {
          std::unique_lock lock(m_mutex);
          // The predicate ignores spurious wake-ups and sees a stop set before the wait began.
          if (m_stop.wait_for(lock, limit, [this] { return m_stopping; }))
              return;
          m_fired = true;
          // Released first, so the callback runs without holding the mutex the destructor needs.
          lock.unlock();
          onExpiry();
      })
{}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

} // namespace korva::db
