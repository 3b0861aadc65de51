// The other thread of a query reading ahead leaves the connection to the session's thread
// whenever that thread wants it: a run in the connection ends at the next row, a run that has
// left the connection goes on beside it, and no run starts until the query lets it. A source
// that holds each row in the connection until told shows it without relying on timing.

#include "platform/db/ReadAhead.h"
#include "platform/db/Session.h"
#include "support/TestServers.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace korva::db;

namespace {

const std::vector<RowStore::Column> kColumns{{QStringLiteral("N"), FieldType::Integer}};

// Rows 0, 1, 2, ... each read "in the connection" until the test steps it on; a run may leave
// the connection after its first row (as a PostgreSQL cursor's FETCH does once it has run).
class SteppedSource final : public RowSource {
public:
    explicit SteppedSource(bool leavesAfterFirstRow) : m_leaves(leavesAfterFirstRow) {}

    bool read(RowStore &rows, qsizetype count) override { return readAside(rows, count, Aside()); }
    void stop() noexcept override {}
    bool readAside(RowStore &rows, qsizetype count, const Aside &aside) override
    {
        std::unique_lock lock(m_mutex);
        m_inConnection = true;
        ++m_runs;
        m_changed.notify_all();
        const auto wanted = [&] { return aside.wanted && aside.wanted() && m_inConnection; };
        for (qsizetype i = 0; i < count; ++i) {
            // Each row waits for a step, for ten seconds at most (a test that hangs fails);
            // wanted in the connection, the run ends before the row.
            QElapsedTimer waited;
            waited.start();
            while (m_steps == 0 && !wanted() && !m_timedOut) {
                m_changed.wait_for(lock, std::chrono::milliseconds(1));
                m_timedOut = waited.elapsed() > 10000;
            }
            if (m_steps == 0)
                break;
            --m_steps;
            rows.beginRow();
            rows.append(QVariant(qlonglong(m_next++)));
            rows.endRow();
            if (i == 0 && m_leaves) {
                m_inConnection = false;
                lock.unlock();
                aside.left();
                lock.lock();
            }
        }
        m_inConnection = false;
        m_changed.notify_all();
        return true;
    }

    void step(int rows)
    {
        const std::lock_guard lock(m_mutex);
        m_steps += rows;
        m_changed.notify_all();
    }
    void waitForRun(int run)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_runs >= run; });
    }
    bool inConnection()
    {
        const std::lock_guard lock(m_mutex);
        return m_inConnection;
    }
    int runs()
    {
        const std::lock_guard lock(m_mutex);
        return m_runs;
    }
    bool timedOut()
    {
        const std::lock_guard lock(m_mutex);
        return m_timedOut;
    }

private:
    const bool m_leaves;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inConnection = false;
    int m_runs = 0;
    int m_steps = 0;
    qlonglong m_next = 0;
    bool m_timedOut = false;
};

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const korva::test::TestServer server = korva::test::freshServer(korva::test::Engine::SQLite);
        session = Session::open(server.address, server.adminUser, server.adminPassword);
        rows.reset(kColumns);
    }

    // Reading ahead, runs of 100 rows, two waiting at most; returns once the first run has begun.
    void start(bool leavesAfterFirstRow)
    {
        auto stepped = std::make_unique<SteppedSource>(leavesAfterFirstRow);
        source = stepped.get();
        std::unique_ptr<RowSource> owned = std::move(stepped);
        ahead = std::make_unique<ReadAhead>(*session, owned, kColumns, 100, 2);
        ahead->resume();
        source->waitForRun(1);
    }

    std::unique_ptr<Session> session;
    RowStore rows;
    SteppedSource *source = nullptr; // the reader's
    std::unique_ptr<ReadAhead> ahead;
};

TEST_F(ReadAheadTest, TheSessionsThreadGetsTheConnectionAtTheNextRowAndNoRunStartsUntilLetGo)
{
    start(false);
    source->step(3);
    // Three rows read, the run waits in the connection for the fourth: wanting the session
    // ends it there.
    const ConnectionGate::Access here(session->gate());
    EXPECT_FALSE(source->inConnection()) << "the session's thread went on while a run used the connection";
    EXPECT_FALSE(source->timedOut());
    // Paused, nothing starts, however long.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(source->runs(), 1);
    EXPECT_FALSE(source->inConnection());

    // Asked for rows, it goes on: the short run first, then whole ones.
    source->step(1000);
    ASSERT_TRUE(ahead->read(rows, 150));
    EXPECT_GE(source->runs(), 3);
    EXPECT_FALSE(source->timedOut());
    ASSERT_GE(rows.rowCount(), 150);
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        ASSERT_EQ(rows.value(r, 0).toLongLong(), r);
    ahead->stop();
}

TEST_F(ReadAheadTest, ARunThatLeftTheConnectionGoesOnBesideTheSessionsThread)
{
    start(true);
    source->step(1);
    while (source->inConnection() && !source->timedOut())
        std::this_thread::yield();
    // The run is still under way, out of the connection: the session's thread need not wait
    // for it (it would wait ten seconds and the source would say it timed out).
    const ConnectionGate::Access here(session->gate());
    source->step(99 + 500); // and the runs read ahead after it

    ASSERT_TRUE(ahead->read(rows, 100));
    EXPECT_FALSE(source->timedOut());
    EXPECT_EQ(rows.rowCount(), 100);
    EXPECT_EQ(rows.value(99, 0).toLongLong(), 99);
    ahead->stop();
}

} // namespace
