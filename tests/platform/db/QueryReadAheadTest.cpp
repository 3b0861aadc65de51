// A query that reads ahead on a second thread gives the rows, values and failures it gives on
// one thread, while other statements run on the same session between its rows. Read as a
// statement's result and, with a parameter on PostgreSQL, through a cursor; and through ODBC.

#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "LinhaTest.h"

using namespace korva;
using namespace korva::db;
using korva::test::LinhaTest;

namespace {

constexpr int kRows = korva::test::kLinhas;

class QueryReadAheadTest : public LinhaTest {
protected:
    static void openAll(Query &q, bool withParameter, bool ahead)
    {
        if (withParameter) {
            q.setSql({"select id, nome, id * 1.5 from linha where id >= :desde order by id"});
            q.paramByName("desde").setInteger(1);
        } else {
            q.setSql({"select id, nome, id * 1.5 from linha order by id"});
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
        openAll(ahead, withParameter, true);
        openAll(here, withParameter, false);
        Query other;
        other.setSql({"select count(*) from linha where id <= :ate"});
        for (qsizetype row = 0; row < kRows; ++row) {
            ASSERT_FALSE(ahead.eof()) << row;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(ahead.field(c).value(), here.field(c).value()) << "row " << row << ", column " << c;
            if (row % 700 == 0) {
                // The same session, while the other thread may be fetching.
                other.paramByName("ate").setInteger(int(row));
                other.open();
                ASSERT_EQ(other.field(0).asInteger(), row);
                other.close();
                session->exec(QStringLiteral("UPDATE linha SET nome = nome WHERE id = 0"));
            }
            if (row % 1000 == 999)
                ahead.releaseBefore(row);
            ahead.next();
            here.next();
        }
        EXPECT_TRUE(ahead.eof());
        EXPECT_EQ(ahead.recordCount(), kRows);
        EXPECT_EQ(ahead.field(1).asString(), QStringLiteral("Linha %1").arg(kRows));

        // Opened again, it reads ahead again from the start.
        ahead.close();
        ahead.open();
        ahead.last();
        EXPECT_EQ(ahead.recNo(), kRows - 1);
    }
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
        q.setSql({isSqlite() ? "select id, case when id = 3000 then abs(-9223372036854775807 - 1) else id end from linha"
                             : "select id, 1 / (id - 3000) from linha"});
        q.setReadAhead(ahead);
        q.open();
        qsizetype reached = 0;
        try {
            for (; !q.eof(); q.next())
                reached = q.recNo();
            ADD_FAILURE() << "read past the failing row";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(says))) << e.what();
        }
        // The read of the run that holds the failing row fails, past the rows read on opening.
        EXPECT_GE(reached, 255);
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
        EXPECT_TRUE(text.contains(QStringLiteral("terminating connection due to administrator command"))
                    || text.contains(QStringLiteral("The connection to the database server was lost")))
            << e.what();
    }
    EXPECT_THROW(q.last(), DatabaseError);
    q.close();
}

KORVA_INSTANTIATE_ENGINES_AND_ODBC(QueryReadAheadTest);

} // namespace
