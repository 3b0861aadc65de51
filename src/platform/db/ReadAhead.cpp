#include "platform/db/ReadAhead.h"

#include "platform/db/RowStore.h"
#include "platform/db/Session.h"

namespace korva::db {

ReadAhead::ReadAhead(Session &session, std::unique_ptr<RowSource> source, qsizetype run, int depth)
    : m_session(session), m_source(std::move(source)), m_run(run), m_depth(size_t(depth))
{
    m_thread = std::thread([this] { fetchAhead(); });
    m_session.addReadAhead(this);
}

ReadAhead::~ReadAhead() { end(); }

void ReadAhead::end() noexcept
{
    if (!m_thread.joinable())
        return;
    m_session.removeReadAhead(this);
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::fetchAhead()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || (!m_paused && !m_ended && m_ready.size() < m_depth); });
        if (m_quit)
            return;
        m_fetching = true;
        lock.unlock();
        RowBatch batch;
        try {
            m_source->fetch(batch, m_run);
        } catch (...) {
            batch.failure = std::current_exception();
            batch.ended = true;
        }
        lock.lock();
        m_fetching = false;
        m_ended = batch.ended;
        m_ready.push_back(std::move(batch));
        m_changed.notify_all();
    }
}

void ReadAhead::pause()
{
    if (std::this_thread::get_id() == m_thread.get_id())
        return;
    std::unique_lock lock(m_mutex);
    m_paused = true;
    m_changed.wait(lock, [this] { return !m_fetching; });
}

void ReadAhead::resume()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_paused || m_ended)
            return;
    }
    // Paused, the other thread leaves the session alone: the source may use it here.
    m_source->prepareFetch();
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
}

bool ReadAhead::read(RowStore &rows, qsizetype count)
{
    const qsizetype until = rows.rowCount() + count;
    bool more = true;
    while (more && rows.rowCount() < until) {
        resume();
        RowBatch batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready.empty(); });
            batch = std::move(m_ready.front());
            m_ready.pop_front();
        }
        m_changed.notify_all();
        more = take(batch, rows);
    }
    return more;
}

bool ReadAhead::take(RowBatch &batch, RowStore &rows)
{
    if (batch.failure) {
        // The rows before the failure are the query's, as when it reads on its own thread.
        m_source->take(batch, rows);
        std::rethrow_exception(batch.failure);
    }
    return m_source->take(batch, rows);
}

void ReadAhead::fetch(RowBatch &batch, qsizetype count) { m_source->fetch(batch, count); }

void ReadAhead::stop() noexcept
{
    end();
    m_source->stop();
}

} // namespace korva::db
