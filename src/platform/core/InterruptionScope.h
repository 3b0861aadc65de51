#pragma once

#include <csignal>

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

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

} // namespace korva
