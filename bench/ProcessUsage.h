#pragma once

// What this process has used so far, for the benches: each case runs in a process of its own,
// so the peak resident set is the case's, and its CPU time says more than elapsed time on a
// shared machine.

#include <QtGlobal>
#include <sys/resource.h>

namespace korva::bench {

struct ProcessUsage {
    double cpuSeconds = 0; // user and system
    long peakKilobytes = 0;

    double peakMegabytes() const { return double(peakKilobytes) / 1024.0; }

    static ProcessUsage now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
    }
};

// The benches draw widgets without a display unless one is named.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace korva::bench
