#pragma once

#include <csignal>
#include <functional>

namespace korva {

// While one lives, SIGINT and SIGTERM only note that they came: the work they should stop calls
// check() between its steps, and the failure it throws unwinds the work as any other does
// (removing the files it had started). The handlers found on entry come back when it goes.
// One at a time, on the thread that does the work.
class InterruptionScope {
public:
    InterruptionScope();
    ~InterruptionScope();
    InterruptionScope(const InterruptionScope &) = delete;
    InterruptionScope &operator=(const InterruptionScope &) = delete;

    // Throws Interrupted when one of the signals came while a scope lived; nothing otherwise.
    static void check();
    // For work that waits on a server rather than going in steps: runs `call` on a thread of its
    // own; once a signal has come, calls `cancel` (which must stop the call) every 50 ms until it
    // returns, then throws Interrupted whatever the call did. Else passes on the call's exception.
    static void wait(const std::function<void()> &call, const std::function<void()> &cancel);

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

} // namespace korva
