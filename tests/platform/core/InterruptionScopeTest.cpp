#include "platform/core/Interrupted.h"
#include "platform/core/InterruptionScope.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

namespace korva {
namespace {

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
            std::raise(signal);
            try {
                InterruptionScope::check();
                ADD_FAILURE() << "the signal was not noted";
            } catch (const Interrupted &interrupted) {
                EXPECT_EQ(interrupted.signal(), signal);
                EXPECT_EQ(interrupted.message(),
                          signal == SIGINT ? QStringLiteral("Interrupted by SIGINT") : QStringLiteral("Interrupted by SIGTERM"));
            }
            EXPECT_EQ(seenByTheHost, 0);
        }
        EXPECT_NO_THROW(InterruptionScope::check()) << "a signal of an ended run stops nothing later";
        std::raise(signal);
        EXPECT_EQ(seenByTheHost, signal);
        EXPECT_NO_THROW(InterruptionScope::check());
    }
    for (int signal : {SIGINT, SIGTERM})
        std::signal(signal, SIG_DFL);
}

} // namespace
} // namespace korva
