#include "platform/db/ReadAhead.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"

namespace korva::db {

namespace {
// A run's rows are a few hundred kilobytes: its store's chunks are sized for them, so that a
// run released behind the page frees its memory.
constexpr size_t kRunChunk = size_t(1) << 20;
} // namespace

ReadAhead::ReadAhead(Session &session, std::unique_ptr<RowSource> &source, std::vector<RowStore::Column> columns,
                     qsizetype run, int depth)
    : m_session(session), m_alive(session.liveness()), m_run(run), m_depth(size_t(depth))
{
    // Paused, the thread touches nothing until resume(), after the source is ours.
    m_thread = std::thread([this, columns = std::move(columns)]() mutable { readAhead(std::move(columns)); });
    m_source = std::move(source);
    m_session.gate().attach(this);
}

ReadAhead::~ReadAhead() { end(); }

void ReadAhead::end() noexcept
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_wanted = true; // a run under way ends at its next row where it can
    }
    m_changed.notify_all();
    m_thread.join();
    if (!m_alive.expired())
        m_session.gate().detach(this);
}

void ReadAhead::readAhead(std::vector<RowStore::Column> columns)
{
    qsizetype read = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || (!m_paused && !m_ended && m_ready.size() < m_depth); });
        if (m_quit)
            return;
        m_reading = true;
        m_wanted = false;
        lock.unlock();
        Run run{std::make_unique<RowStore>(kRunChunk)};
        run.rows->reset(columns);
        const Aside aside{[this] { return m_wanted.load(std::memory_order_relaxed); },
                          [this] {
                              {
                                  const std::lock_guard held(m_mutex);
                                  m_reading = false;
                              }
                              m_changed.notify_all();
                          }};
        try {
            // A run cut short is followed by the rest of it.
            run.last = !m_source->readAside(*run.rows, m_run - read % m_run, aside);
        } catch (...) {
            run.failure = std::current_exception();
            run.last = true;
        }
        // The values of this run may have typed a column the driver could not.
        columns = run.rows->columns();
        read += run.rows->rowCount();
        lock.lock();
        m_reading = false;
        m_ended = run.last;
        m_ready.push_back(std::move(run));
        m_changed.notify_all();
    }
}

void ReadAhead::pause()
{
    if (isItsThread())
        return;
    std::unique_lock lock(m_mutex);
    m_paused = true;
    m_wanted = true;
    m_changed.wait(lock, [this] { return !m_reading; });
}

void ReadAhead::prepare()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_paused || m_ended)
            return;
    }
    if (m_alive.expired())
        throw DatabaseError(QStringLiteral("The database session of this query has been closed"));
    // Paused, the other thread leaves the session alone: the source may use it here.
    m_source->prepareReadingAside();
    const ConnectionGate::Access here(m_session.gate());
    m_session.gate().lendToReader(here);
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
}

void ReadAhead::resume() noexcept
{
    try {
        prepare();
    } catch (...) {
        // Met again, and reported, by the next read.
    }
}

bool ReadAhead::read(RowStore &rows, qsizetype count)
{
    const qsizetype until = rows.rowCount() + count;
    while (rows.rowCount() < until) {
        // The runs read already first: a failure to go on comes after them.
        if (std::unique_lock lock(m_mutex); m_ready.empty()) {
            lock.unlock();
            prepare();
        }
        Run run;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready.empty(); });
            run = std::move(m_ready.front());
            m_ready.pop_front();
        }
        m_changed.notify_all();
        if (!take(run, rows))
            return false;
    }
    return true;
}

bool ReadAhead::take(Run &run, RowStore &rows)
{
    rows.absorb(std::move(*run.rows));
    // The rows before a failure are the query's, as when it reads on its own thread.
    if (run.failure)
        std::rethrow_exception(run.failure);
    return !run.last;
}

std::unique_ptr<RowSource> ReadAhead::takeBack(std::unique_ptr<ReadAhead> ahead, RowStore &rows)
{
    ahead->end();
    std::unique_ptr<RowSource> source = std::move(ahead->m_source);
    bool more = true;
    try {
        for (Run &run : ahead->m_ready)
            more = take(run, rows);
    } catch (...) {
        source->stop();
        throw;
    }
    if (more)
        return source;
    source->stop();
    return nullptr;
}

void ReadAhead::stop() noexcept
{
    end();
    m_source->stop();
}

} // namespace korva::db
