#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace korva {

// Runs a call on a thread of its own while its maker goes on. `ended` runs on that thread as
// soon as the call has returned or thrown (to wake whoever waits for it); the call's exception
// waits for finish(). Destroying it waits for the thread.
class CallAside {
public:
    explicit CallAside(std::function<void()> call, std::function<void()> ended = {});
    ~CallAside();
    CallAside(const CallAside &) = delete;
    CallAside &operator=(const CallAside &) = delete;

    bool done() const { return m_done; }
    // Waits for the thread.
    void join();
    // Waits for the thread and passes on the call's exception.
    void finish();

private:
    std::function<void()> m_call;
    std::function<void()> m_ended;
    std::atomic<bool> m_done{false};
    std::exception_ptr m_failure;
    std::thread m_thread; // last: starts once the rest is set
};

} // namespace korva
