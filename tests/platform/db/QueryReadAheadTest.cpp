// A query that reads ahead on a second thread gives the rows, values and failures it gives on
// one thread, while other statements run on the same session between its rows. Read as a
// statement's result and, with a parameter on PostgreSQL, through a cursor; and through ODBC.

#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "support/EngineTest.h"

using namespace korva;
using namespace korva::db;

namespace {

// Several runs of the other thread, and texts repeated across them.
constexpr int kRows = 30000;

class QueryReadAheadTest : public korva::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        native("CREATE TABLE leitura (id INTEGER, nome TEXT, grupo TEXT, valor REAL)",
               "CREATE TABLE leitura (id integer, nome varchar(20), grupo varchar(20), valor numeric(12,2))");
        session->execNative(
            QStringLiteral("INSERT INTO leitura (id, nome, grupo, valor) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT i, 'Linha ' || i, CASE WHEN i % 97 = 0 THEN NULL ELSE 'Grupo ' || (i % 7) END, "
                           "i * 1.25 FROM n")
                .arg(kRows));
    }

    // The reference reads a text of its own: the same text would share the prepared statement,
    // whose reuse has the other query read the rest of its rows first.
    static void openAll(Query &q, bool withParameter, bool ahead)
    {
        const QString order = ahead ? QStringLiteral(" order by id") : QStringLiteral(" order by 1");
        if (withParameter) {
            q.setSql({QStringLiteral("select id, nome, grupo, valor from leitura where id >= :desde") + order});
            q.paramByName("desde").setInteger(1);
        } else {
            q.setSql({QStringLiteral("select id, nome, grupo, valor from leitura") + order});
        }
        q.setReadAhead(ahead);
        q.open();
    }
};

TEST_P(QueryReadAheadTest, EveryRowAsReadOnOneThreadWithOtherStatementsBetweenTheRows)
{
    for (const bool withParameter : {false, true}) {
        SCOPED_TRACE(withParameter ? "with a parameter" : "without parameters");
        Query ahead, here;
        openAll(here, withParameter, false);
        openAll(ahead, withParameter, true);
        Query other;
        other.setSql({"select count(*) from leitura where id <= :ate"});
        for (qsizetype row = 0; row < kRows; ++row) {
            ASSERT_FALSE(ahead.eof()) << row;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(ahead.field(c).value(), here.field(c).value()) << "row " << row << ", column " << c;
            if (row % 128 == 0) {
                // The same session, often while the other thread reads.
                other.paramByName("ate").setInteger(int(row));
                other.open();
                ASSERT_EQ(other.field(0).asInteger(), row);
                other.close();
            }
            // A change, before which every result still read reads the rest of its rows.
            if (row == kRows / 2)
                session->exec(QStringLiteral("UPDATE leitura SET nome = nome WHERE id = 0"));
            if (row % 1000 == 999)
                ahead.releaseBefore(row);
            if (row == kRows / 3) // the rest read here again
                ahead.setReadAhead(false);
            ahead.next();
            here.next();
        }
        EXPECT_TRUE(ahead.eof());
        EXPECT_EQ(ahead.recordCount(), kRows);
        EXPECT_EQ(ahead.field(1).asString(), QStringLiteral("Linha %1").arg(kRows));

        // Opened again, it reads ahead again from the start.
        ahead.close();
        ahead.setReadAhead(true);
        ahead.open();
        ahead.last();
        EXPECT_EQ(ahead.recNo(), kRows - 1);
        EXPECT_EQ(ahead.field(3).value().toDouble(), kRows * 1.25);
    }
}

TEST_P(QueryReadAheadTest, TwoQueriesAskingToReadAheadOnOneSessionBothGiveEveryRow)
{
    Query first, second;
    openAll(first, false, true);
    openAll(second, true, true); // reads on this thread
    for (qsizetype row = 0; row < kRows; row += 997) {
        first.moveTo(row);
        second.moveTo(row);
        ASSERT_EQ(first.field(0).asInteger(), row + 1);
        ASSERT_EQ(second.field(2).value(), first.field(2).value()) << row;
    }
    first.close();
    second.last();
    EXPECT_EQ(second.recNo(), kRows - 1);
}

TEST_P(QueryReadAheadTest, AFailureOnTheOtherThreadReachesTheReaderAtTheSameRowAsOnOneThreadAndStays)
{
    if (GetParam() == korva::test::Engine::Odbc)
        GTEST_SKIP() << "psqlODBC takes every row as the statement runs: the failure is the open's";
    // A value the engine refuses at one row, read as the rows come (no sort before them).
    const char *says = isSqlite() ? "integer overflow" : "division by zero";
    qsizetype reachedHere = -1;
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "reading ahead" : "on one thread");
        Query q;
        q.setSql({isSqlite()
                      ? "select id, case when id = 9000 then abs(-9223372036854775807 - 1) else id end from leitura"
                      : "select id, 1 / (id - 9000) from leitura"});
        q.setReadAhead(ahead);
        q.open();
        Query other; // pauses the other thread, cutting its runs short
        other.setSql({"select count(*) from leitura where id <= :ate"});
        qsizetype reached = 0;
        try {
            for (; !q.eof(); q.next()) {
                reached = q.recNo();
                if (reached % 128 == 0) {
                    other.paramByName("ate").setInteger(int(reached));
                    other.open();
                    other.close();
                }
            }
            ADD_FAILURE() << "read past the failing row";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(says))) << e.what();
        }
        // The read of the run that holds the failing row fails, past the rows read on opening.
        EXPECT_GE(reached, 4000);
        EXPECT_LT(reached, 8999);
        if (!ahead)
            reachedHere = reached;
        else
            EXPECT_EQ(reached, reachedHere);
        // The rows before it stay; every later read fails the same way.
        q.moveTo(reached);
        EXPECT_EQ(q.field(0).asInteger(), reached + 1);
        EXPECT_THROW(q.last(), DatabaseError);
        q.close();
    }
}

TEST_P(QueryReadAheadTest, AConnectionEndedUnderTheOtherThreadFailsTheReadAndEveryLaterOne)
{
    if (GetParam() != korva::test::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no server to end the connection; psqlODBC has every row once the statement ran";
    Query pid;
    pid.setSql({"select pg_backend_pid()"});
    pid.open();
    const qint64 backend = pid.field(0).asInteger();
    pid.close();

    Query q;
    openAll(q, true, true);
    auto other = Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("other"));
    other->execNative(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    try {
        q.moveTo(kRows - 1);
        FAIL() << "read rows from a connection that was ended";
    } catch (const DatabaseError &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QStringLiteral("terminating connection due to administrator command")) ||
                    text.contains(QStringLiteral("The connection to the database server was lost")))
            << e.what();
    }
    EXPECT_THROW(q.last(), DatabaseError);
    q.close();
}

TEST_P(QueryReadAheadTest, TheSessionClosingWhileTheOtherThreadReadsLeavesTheQueryEveryRow)
{
    Query q;
    openAll(q, !isSqlite(), true);
    q.moveTo(300);
    session.reset();
    EXPECT_EQ(q.heldRowCount(), kRows);
    q.moveTo(kRows - 1);
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("Linha %1").arg(kRows));
}

KORVA_INSTANTIATE_ENGINES_AND_ODBC(QueryReadAheadTest);

} // namespace
