/*
 * Checks how InterruptionScope takes over SIGINT and SIGTERM for its lifetime and turns them into
 * an Interrupted exception, thrown by check() or wait(). The signals are real ones raised in the
 * test's own process, so a host handler has to be in place before a scope begins and is expected
 * back once it ends.
 */
#include "platform/core/InterruptionScope.h"
#include "platform/core/Interrupted.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>

namespace korva {
namespace {

// Atomic because a signal handler writes it; 0 means that the host's handler has not run.
std::atomic<int> seenByTheHost{0};

TEST(InterruptionScopeTest, ASignalIsNotedWhileAScopeLivesAndTheHostsHandlersComeBackAfter)
{
    for (int signal : {SIGINT, SIGTERM})
        std::signal(signal, [](int s) { seenByTheHost = s; });
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        seenByTheHost = 0;
        {
            const InterruptionScope scope;
            EXPECT_NO_THROW(InterruptionScope::check());
            // raise() returns only after the handler has run, so the check that follows needs no
            // waiting.
            std::raise(signal);
            try {
                InterruptionScope::check();
                ADD_FAILURE() << "the signal was not noted";
            } catch (const Interrupted &interrupted) {
                EXPECT_EQ(interrupted.signal(), signal);
                EXPECT_EQ(interrupted.message(), signal == SIGINT ? QStringLiteral("Interrupted by SIGINT")
                                                                  : QStringLiteral("Interrupted by SIGTERM"));
            }
            EXPECT_EQ(seenByTheHost, 0);
        }
        EXPECT_NO_THROW(InterruptionScope::check()) << "a signal of an ended run stops nothing later";
        std::raise(signal);
        EXPECT_EQ(seenByTheHost, signal);
        // With no scope alive the signal belongs to the host alone and leaves nothing for check()
        // to find.
        EXPECT_NO_THROW(InterruptionScope::check());
    }
    // The default action comes back, so the test's handlers do not stay on for later tests.
    for (int signal : {SIGINT, SIGTERM})
        std::signal(signal, SIG_DFL);
}

// A call that waits on a server: a signal may come once it has started; it ends when it has
// been cancelled `cancelsNeeded` times (a cancel can come before the server has the
// statement), or on its own after 30 s should no cancel come, and then returns or fails.
TEST(InterruptionScopeTest, AWaitStopsItsCallWhenASignalComesAndOtherwiseEndsAsTheCallDoes)
{
    const struct {
        const char *what;
        int signal;
        int cancelsNeeded;
        bool fails;
    } cases[] = {
        {"no signal: the call's end", 0, 0, false},
        {"no signal: the call's failure", 0, 0, true},
        {"SIGINT while the call waits", SIGINT, 1, false},
        {"SIGTERM, and the cancelled call fails", SIGTERM, 1, true},
        {"a first cancel that stops nothing", SIGINT, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const InterruptionScope scope;
        std::mutex mutex;
        std::condition_variable cancelled;
        int cancels = 0;
        const auto call = [&] {
            if (c.signal)
                std::raise(c.signal);
            std::unique_lock lock(mutex);
            // The count is tested under the lock, so a cancel that came before the wait is not
            // missed. With cancelsNeeded 0 the call ends at once; with 2 the first cancel wakes
            // it, 1 >= 2 fails, and it waits on until wait() cancels again.
            cancelled.wait_for(lock, std::chrono::seconds(30), [&] { return cancels >= c.cancelsNeeded; });
            if (c.fails)
                throw Error(QStringLiteral("canceling statement due to user request"));
        };
        const auto cancel = [&] {
            {
                const std::lock_guard lock(mutex);
                ++cancels;
            }
            cancelled.notify_all();
        };
        int interruptedBy = 0;
        QString failure;
        try {
            InterruptionScope::wait(call, cancel);
        } catch (const Interrupted &interrupted) {
            interruptedBy = interrupted.signal();
        } catch (const Error &e) {
            failure = e.message();
        }
        EXPECT_EQ(interruptedBy, c.signal);
        // A signal wins over the call's own failure: in the SIGTERM case the call throws, yet the
        // caller gets Interrupted and failure stays empty.
        EXPECT_EQ(failure,
                  c.fails && !c.signal ? QStringLiteral("canceling statement due to user request") : QString());
        if (c.signal)
            EXPECT_GE(cancels, c.cancelsNeeded) << "the call was not stopped";
        else
            EXPECT_EQ(cancels, 0);
    }
}

} // namespace
} // namespace korva
