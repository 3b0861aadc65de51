#pragma once

#include "platform/db/RowSource.h"
#include "platform/db/RowStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace korva::db {

// A query's rows read on a second thread a few runs ahead of the rows asked for, so that the
// engine's work and the storing of its values go on while the query's thread lays out those
// it has. Each run is stored there in a store of its own, which the query's store then takes
// whole (RowStore::absorb): nothing is copied or converted on the query's thread. The other
// thread reads only while the session's gate lends it the connection: any use of the session on
// another thread pauses it first (ConnectionGate::Access), and it goes on at resume(). At most `depth` runs wait.
// Runs end where the query's own reads of `run` rows would, even after a pause cut one short, so
// a failure reaches the query with the same read as on one thread.
class ReadAhead final : public RowSource {
public:
    // `source` has given the first rows of `columns`; it is taken once the other thread has
    // started (when it cannot start, the exception leaves `source` to the caller).
    ReadAhead(Session &session, std::unique_ptr<RowSource> &source, std::vector<RowStore::Column> columns,
              qsizetype run = 4096, int depth = 3);
    ~ReadAhead() override;

    bool read(RowStore &rows, qsizetype count) override;
    // Ends the other thread, then the source.
    void stop() noexcept override;

    // Waits for a run being read and reads nothing more until resume(); nothing on the other
    // thread itself.
    void pause();
    // Lets the other thread read again (on the session's thread, outside any use of the session).
    // A failure to prepare the source leaves it paused: read() meets it again.
    void resume() noexcept;
    bool isItsThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Ends the other thread and hands back the source, null when its rows have ended, after
    // moving the runs already read into `rows`. A failure met on the other thread is thrown,
    // after the rows before it.
    static std::unique_ptr<RowSource> takeBack(std::unique_ptr<ReadAhead> ahead, RowStore &rows);

private:
    struct Run {
        std::unique_ptr<RowStore> rows;
        bool last = false;          // the rows ended with these
        std::exception_ptr failure; // the read failed after these rows (last is set too)
    };

    void readAhead(std::vector<RowStore::Column> columns);
    void prepare();
    // Moves `run` into `rows`; false when it was the last.
    static bool take(Run &run, RowStore &rows);
    void end() noexcept;

    Session &m_session;
    std::weak_ptr<const void> m_alive; // the session's
    std::unique_ptr<RowSource> m_source;
    const qsizetype m_run;
    const size_t m_depth;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Run> m_ready;
    bool m_paused = true;              // until resumed, and whenever the session is wanted elsewhere
    bool m_reading = false;            // a run being read uses the connection
    std::atomic<bool> m_wanted{false}; // paused meanwhile: the run ends where it can
    bool m_ended = false;              // the last run has been read
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace korva::db
