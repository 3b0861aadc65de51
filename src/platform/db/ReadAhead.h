#pragma once

#include "platform/db/RowBatch.h"
#include "platform/db/RowSource.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace korva::db {

// A query's rows read on a second thread a few runs ahead of the rows asked for, so that the
// engine's work (computing and converting the rows) goes on while the reader lays them out.
// The other thread only fetches (RowSource::fetch); the query's thread stores each run and
// takes any failure in the order the rows came. It fetches only while the session is left
// to it: anything else that uses the session pauses it first (Session::quiesce), and it
// goes on when the query next asks for rows. At most `depth` runs wait to be taken.
class ReadAhead final : public RowSource {
public:
    ReadAhead(Session &session, std::unique_ptr<RowSource> source, qsizetype run = 1024, int depth = 4);
    ~ReadAhead() override;

    bool read(RowStore &rows, qsizetype count) override;
    // Stops the other thread, then the source.
    void stop() noexcept override;
    // Waits for a fetch under way and fetches nothing more until rows are asked for.
    // Nothing on the other thread itself.
    void pause();

    void fetch(RowBatch &batch, qsizetype count) override;
    bool take(RowBatch &batch, RowStore &rows) override;

private:
    void resume();
    void fetchAhead();
    void end() noexcept;

    Session &m_session;
    std::unique_ptr<RowSource> m_source;
    const qsizetype m_run;
    const size_t m_depth;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowBatch> m_ready;
    bool m_paused = true;   // until asked for rows, and whenever the session is wanted here
    bool m_fetching = false;
    bool m_ended = false;   // the last run has been fetched
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace korva::db
