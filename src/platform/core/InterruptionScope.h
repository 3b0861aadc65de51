#pragma once

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace korva {

// While one lives, SIGINT and SIGTERM only note that they came: the work they should stop calls
// check() between its steps, and the failure it throws unwinds the work as any other does
// (removing the files it had started). The handlers found on entry come back when it goes.
// One at a time, on the thread that does the work.
//
// Work that may wait where it cannot call check() (a statement blocked on a lock) gives an
// `onSignal`: it runs once, on a thread of the scope's, soon after a signal came, and must make
// that wait end (interrupt the session); the failure that follows is the signal's (signal()).
class InterruptionScope {
public:
    explicit InterruptionScope(std::function<void(int signal)> onSignal = {});
    ~InterruptionScope();
    InterruptionScope(const InterruptionScope &) = delete;
    InterruptionScope &operator=(const InterruptionScope &) = delete;

    // Throws Interrupted when one of the signals came while a scope lived; nothing otherwise.
    static void check();
    // The signal that came while a scope lived; 0: none.
    static int signal();
    // For work that waits on a server rather than going in steps: runs `call` on a thread of its
    // own; once a signal has come, calls `cancel` (which must stop the call) every 50 ms until it
    // returns, then throws Interrupted whatever the call did. Else passes on the call's exception.
    static void wait(const std::function<void()> &call, const std::function<void()> &cancel);

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
    std::mutex m_mutex;
    std::condition_variable m_ending;
    bool m_ended = false;
    std::thread m_watcher; // with an onSignal only
};

} // namespace korva
