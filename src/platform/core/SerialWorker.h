#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace korva {

// Runs jobs on a thread of its own, one after another in the order they were posted, while
// the poster goes on with its work; at most `depth` wait, so what they hold stays bounded. A
// job that throws ends the jobs after it, and the poster gets its exception at its next
// post() or wait(), once.
class SerialWorker {
public:
    explicit SerialWorker(size_t depth);
    // Drops the jobs still waiting, lets the one running end, and ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Waits while `depth` jobs wait; throws the failure of an earlier job instead of posting.
    void post(std::function<void()> job);
    // Waits until every job posted has run; throws the failure of one of them.
    void wait();

private:
    void run();
    void rethrowFailure(std::unique_lock<std::mutex> &lock);

    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false; // a job is running
    bool m_quit = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace korva
