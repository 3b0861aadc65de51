// On PostgreSQL a query with parameters is read through a cursor that the server holds: these
// cases look at the cursors the session has open (pg_cursors), at the runs fetched, and at
// failures that now come when the cursor is declared.

#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "support/EngineTest.h"

using namespace korva;
using namespace korva::db;
using korva::test::Engine;
using korva::test::EngineTest;

namespace {

constexpr int kRows = 5000;
// The runs a query reads: the first rows on opening, then this many past the row asked for.
constexpr int kFirstRun = 256;
constexpr int kLaterRun = 4096;

class QueryCursorTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        session->execNative(QStringLiteral("CREATE TABLE linha (id integer, nome varchar(20))"));
        session->execNative(
            QStringLiteral("INSERT INTO linha (id, nome) SELECT i, 'Linha ' || i FROM generate_series(1, %1) i")
                .arg(kRows));
    }

    static void openUpTo(Query &q, qint64 last)
    {
        q.setSql({"select id, nome from linha where id <= :ate order by id"});
        q.paramByName("ate").setInteger(last);
        q.open();
    }

    // Cursors open on the session now.
    qint64 openCursors() const
    {
        Query q;
        q.setSql({"select count(*) from pg_cursors"});
        q.open();
        return q.field(0).asInteger();
    }
};

TEST_P(QueryCursorTest, ACursorLivesWhileItsQueryIsHalfRead)
{
    {
        Query a;
        Query b;
        openUpTo(a, kRows);
        EXPECT_EQ(openCursors(), 1);
        openUpTo(b, kRows);
        EXPECT_EQ(openCursors(), 2);
        a.close();
        EXPECT_EQ(openCursors(), 1) << "closing a half-read query closes its cursor";
        EXPECT_EQ(b.recordCount(), kRows);
        EXPECT_EQ(openCursors(), 0) << "a query read to its end closes its cursor";
        openUpTo(a, kRows);
        a.moveTo(100);
        EXPECT_EQ(openCursors(), 1);
    }
    EXPECT_EQ(openCursors(), 0) << "a half-read query destroyed closes its cursor";

    Query few;
    openUpTo(few, 10);
    EXPECT_EQ(openCursors(), 0) << "a result shorter than the first run is read whole on opening";
    EXPECT_EQ(few.recordCount(), 10);
}

// Results that end just before, at and after the edges of the runs.
TEST_P(QueryCursorTest, ResultsEndingAtTheEdgesOfTheRuns)
{
    for (const qint64 n :
         {0, 1, kFirstRun - 1, kFirstRun, kFirstRun + 1, kFirstRun + kLaterRun, kFirstRun + kLaterRun + 1, kRows}) {
        SCOPED_TRACE(n);
        Query q;
        openUpTo(q, n);
        EXPECT_EQ(q.fieldNames(), QStringList({"ID", "NOME"})) << "the columns, rows or none";
        EXPECT_EQ(q.field(0).type(), FieldType::Integer);
        EXPECT_EQ(q.field(1).type(), FieldType::String);
        EXPECT_EQ(q.isEmpty(), n == 0);
        EXPECT_EQ(q.heldRowCount(), std::min<qint64>(n, kFirstRun));
        qint64 expected = 1;
        for (; !q.eof(); q.next())
            ASSERT_EQ(q.field(0).asInteger(), expected++);
        EXPECT_EQ(expected, n + 1);
        EXPECT_EQ(q.recordCount(), n);
        EXPECT_EQ(openCursors(), 0);
    }
}

TEST_P(QueryCursorTest, RunsAreFetchedAsNavigationReachesThem)
{
    Query q;
    openUpTo(q, kRows);
    EXPECT_EQ(q.heldRowCount(), kFirstRun);
    q.moveTo(kFirstRun - 1);
    EXPECT_EQ(q.heldRowCount(), kFirstRun) << "a row held reads nothing";
    q.next();
    EXPECT_EQ(q.heldRowCount(), kFirstRun + kLaterRun);
    EXPECT_EQ(q.field(0).asInteger(), kFirstRun + 1);
    q.moveTo(kFirstRun + kLaterRun - 1);
    EXPECT_EQ(q.heldRowCount(), kFirstRun + kLaterRun);
    EXPECT_EQ(openCursors(), 1);
    q.next();
    EXPECT_EQ(q.field(0).asInteger(), kFirstRun + kLaterRun + 1);
    EXPECT_EQ(q.heldRowCount(), kRows);
    EXPECT_EQ(openCursors(), 0) << "a run shorter than asked ends the reading";

    // A run that comes full leaves the end unknown until the next one.
    Query full;
    openUpTo(full, kFirstRun + kLaterRun);
    full.moveTo(kFirstRun);
    EXPECT_EQ(full.heldRowCount(), kFirstRun + kLaterRun);
    EXPECT_EQ(openCursors(), 1);
    full.last();
    EXPECT_EQ(full.field(0).asInteger(), kFirstRun + kLaterRun);
    EXPECT_EQ(openCursors(), 0);
}

TEST_P(QueryCursorTest, AFaultInAnyRowComesWithOpenAsTheStatementWithoutParametersGivesIt)
{
    Query bound;
    bound.setSql({"select id, 1 / (id - :zero) v from linha"});
    bound.paramByName("zero").setInteger(3000);
    QString boundMessage;
    try {
        bound.open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError &e) {
        boundMessage = e.message();
    }
    EXPECT_FALSE(bound.isActive());
    EXPECT_EQ(openCursors(), 0);

    // Without parameters the rows stream, so the same fault comes with the row that has it.
    Query written;
    written.setSql({"select id, 1 / (id - 3000) v from linha"});
    written.open();
    QString writtenMessage;
    try {
        written.last();
        ADD_FAILURE() << "read to the end";
    } catch (const DatabaseError &e) {
        writtenMessage = e.message();
    }
    EXPECT_TRUE(boundMessage.contains("division by zero")) << boundMessage.toStdString();
    EXPECT_EQ(boundMessage, writtenMessage);
    written.close();

    bound.paramByName("zero").setInteger(-1);
    bound.open();
    EXPECT_EQ(bound.recordCount(), kRows);
}

// The session closing has a cursor query read its rest first, as it has a streamed one: the query
// keeps every row, and the cursor goes with the connection.
TEST_P(QueryCursorTest, TheSessionClosingLeavesEveryRowWithTheQuery)
{
    Query q;
    openUpTo(q, kRows);
    q.moveTo(10);
    Query closed;
    openUpTo(closed, kRows);
    closed.close();
    session.reset();

    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.field(0).asInteger(), 11);
    EXPECT_EQ(q.recordCount(), kRows);
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), kRows);
    EXPECT_FALSE(closed.isActive());
    EXPECT_NO_THROW(q.close());
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryCursorTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return korva::test::engineName(info.param); });

} // namespace
