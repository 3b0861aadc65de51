/*
 * Catches what the call throws on its own thread and rethrows it from finish(), after the join.
 */
#include "platform/core/CallAside.h"

namespace korva {

CallAside::CallAside(std::function<void()> call, std::function<void()> ended)
    : m_call(std::move(call)), m_ended(std::move(ended)), m_thread([this] {
          try {
              m_call();
          } catch (...) {
              m_failure = std::current_exception();
          }
          // Set before `ended` runs, so whoever it wakes finds done() true.
          m_done = true;
          if (m_ended)
              m_ended();
      })
{}

CallAside::~CallAside() { join(); }

void CallAside::join()
{
    // The destructor joins again after finish(); joining a thread twice would throw.
    if (m_thread.joinable())
        m_thread.join();
}

void CallAside::finish()
{
    join();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

} // namespace korva
