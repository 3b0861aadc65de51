// Jobs run on the worker's thread in the order they were posted, while the poster goes on; a job
// that fails ends the rest and its failure reaches the poster once.

#include "platform/core/SerialWorker.h"
#include "platform/core/Error.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using korva::Error;
using korva::SerialWorker;

TEST(SerialWorkerTest, JobsRunInTheOrderPostedOnAThreadOfTheirOwn)
{
    std::vector<int> ran;
    std::atomic<bool> onAnotherThread{true};
    const auto poster = std::this_thread::get_id();
    {
        SerialWorker worker(2);
        for (int i = 0; i < 100; ++i)
            worker.post([&, i] {
                if (std::this_thread::get_id() == poster)
                    onAnotherThread = false;
                ran.push_back(i);
            });
        worker.wait();
        ASSERT_EQ(ran.size(), 100u);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ran[size_t(i)], i);
    EXPECT_TRUE(onAnotherThread);
}

TEST(SerialWorkerTest, AFailureEndsTheJobsAfterItAndReachesThePosterOnce)
{
    for (const bool atWait : {false, true}) {
        SCOPED_TRACE(atWait ? "found at wait()" : "found at the next post()");
        SerialWorker worker(1);
        std::atomic<int> after{0};
        worker.post([] { throw Error(QStringLiteral("No space left on device")); });
        std::vector<QString> failures;
        auto note = [&](auto &&call) {
            try {
                call();
            } catch (const Error &e) {
                failures.push_back(e.message());
            }
        };
        if (atWait) {
            note([&] { worker.wait(); });
        } else {
            // The failure comes at a post once the failing job has run.
            for (int i = 0; i < 1000 && failures.empty(); ++i)
                note([&] { worker.post([&] { ++after; }); });
            note([&] { worker.wait(); });
        }
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures.front(), QStringLiteral("No space left on device"));
        EXPECT_EQ(after, 0) << "no job posted before the failure was known ran after it";
    }
}

TEST(SerialWorkerTest, EndingDropsTheJobsStillWaitingAndLetsTheRunningOneEnd)
{
    std::atomic<int> ran{0};
    std::atomic<bool> started{false}, dropped{false};
    {
        SerialWorker worker(4);
        // The first job runs until the jobs waiting behind it are dropped.
        worker.post([&] {
            started = true;
            while (!dropped)
                std::this_thread::yield();
            ++ran;
        });
        while (!started)
            std::this_thread::yield();
        const std::shared_ptr<void> noticed(nullptr, [&](void *) { dropped = true; });
        for (int i = 0; i < 3; ++i)
            worker.post([&, noticed] { ++ran; });
    }
    EXPECT_EQ(ran, 1);
}
