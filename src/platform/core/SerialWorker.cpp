/*
 * One mutex guards the queue, the flags and the stored failure, and one condition variable serves
 * both sides: the worker waits for a job or the end, the poster for room, a failure or an idle
 * worker. Jobs run with the mutex released, so posting can go on meanwhile.
 */
#include "platform/core/SerialWorker.h"

#include <utility>

namespace korva {

SerialWorker::SerialWorker(size_t depth) : m_depth(depth)
{
    // Started in the body, once every member that run() uses has been built.
    m_thread = std::thread([this] { run(); });
}

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_jobs.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

void SerialWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        if (m_quit)
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_running = false;
        if (failure) {
            m_failure = failure;
            // The emptied queue also lets a blocked wait() return and report the failure.
            m_jobs.clear();
        }
        m_changed.notify_all();
    }
}

void SerialWorker::rethrowFailure(std::unique_lock<std::mutex> &lock)
{
    if (!m_failure)
        return;
    // Taking the failure out means it is thrown once, and later posts are accepted again.
    std::exception_ptr failure = std::exchange(m_failure, nullptr);
    lock.unlock();
    std::rethrow_exception(failure);
}

void SerialWorker::post(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failure || m_jobs.size() < m_depth; });
    rethrowFailure(lock);
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void SerialWorker::wait()
{
    std::unique_lock lock(m_mutex);
    // The running job has already left the queue, so an empty queue alone does not mean that the
    // work is done.
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_running; });
    rethrowFailure(lock);
}

} // namespace korva
