// A query reads its first rows when it opens and the rest as navigation reaches them. These
// cases cross the runs in which rows are read and put other work on the same session while a
// result is half read.

#include "LinhaTest.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"

using namespace korva;
using namespace korva::db;
using korva::test::LinhaTest;

namespace {

constexpr int kRows = korva::test::kLinhas;

class QueryReadingTest : public LinhaTest {
protected:
    static void openAll(Query &q)
    {
        q.setSql({"select id, nome from linha order by id"});
        q.open();
    }
};

TEST_P(QueryReadingTest, WalkingForwardAndBackCrossesEveryRun)
{
    Query q;
    openAll(q);
    qint64 expected = 1;
    for (; !q.eof(); q.next()) {
        ASSERT_EQ(q.field(0).asInteger(), expected);
        ASSERT_EQ(q.recNo(), expected - 1);
        ++expected;
    }
    EXPECT_EQ(expected, kRows + 1);
    EXPECT_EQ(q.fieldByName("nome").asString(), QStringLiteral("Linha %1").arg(kRows));
    for (qint64 id = kRows; !q.bof(); q.prior())
        ASSERT_EQ(q.field(0).asInteger(), id--);
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_P(QueryReadingTest, CountAndLastReadTheRestWithoutMovingOrLosingTheRow)
{
    Query q;
    openAll(q);
    q.moveTo(300);
    EXPECT_EQ(q.recordCount(), kRows);
    EXPECT_EQ(q.recNo(), 300);
    EXPECT_EQ(q.field(0).asInteger(), 301);
    EXPECT_FALSE(q.eof());
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), kRows);

    Query far;
    openAll(far);
    far.moveTo(kRows * 10); // past the end: the last row, once every row is read
    EXPECT_EQ(far.recNo(), kRows - 1);
    far.moveTo(4000);
    EXPECT_EQ(far.field(0).asInteger(), 4001);
}

TEST_P(QueryReadingTest, BookmarksAndEditsOnRowsOfLaterRunsHold)
{
    Query q;
    openAll(q);
    q.moveTo(4500);
    const Query::Bookmark mark = q.bookmark();
    q.edit();
    q.fieldByName("nome").setValue("Trocada");
    q.post();
    q.first();
    q.gotoBookmark(mark);
    EXPECT_EQ(q.field(0).asInteger(), 4501);
    EXPECT_EQ(q.fieldByName("nome").asString(), "Trocada");
}

TEST_P(QueryReadingTest, HeldRowsAreReadWhereTheyStandWithoutMovingOrReadingMore)
{
    Query q;
    openAll(q);
    q.moveTo(10);
    q.edit();
    q.fieldByName("nome").setValue("Editada");
    const qsizetype held = q.heldRowCount();
    ASSERT_GT(held, 11);
    ASSERT_LT(held, kRows) << "the rest is still to be read";
    EXPECT_EQ(q.heldValue(held - 1, 0).toLongLong(), held);
    EXPECT_EQ(q.heldValue(0, 1).toString(), "Linha 1");
    EXPECT_EQ(q.heldValue(10, 1).toString(), "Editada") << "the current row's edit, as its field gives it";
    EXPECT_EQ(q.heldValue(11, 1).toString(), "Linha 12");
    for (const qsizetype outside : {qsizetype(-1), held})
        EXPECT_THROW(q.heldValue(outside, 0), DatabaseError) << outside;
    EXPECT_THROW(q.heldValue(0, 2), DatabaseError);
    EXPECT_EQ(q.heldRowCount(), held);
    EXPECT_EQ(q.recNo(), 10);
    EXPECT_TRUE(q.isEditing());

    q.post();
    q.moveTo(held + 100);
    EXPECT_EQ(q.heldValue(10, 1).toString(), "Editada") << "a posted edit stays with its row";
    EXPECT_GT(q.heldRowCount(), held + 100);
    q.close();
    EXPECT_EQ(q.heldRowCount(), 0);
    EXPECT_THROW(q.heldValue(0, 0), DatabaseError);
}

TEST_P(QueryReadingTest, ClosingHalfReadLeavesTheSessionUsable)
{
    Query q;
    openAll(q);
    q.moveTo(10);
    q.close();
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_THROW(q.next(), DatabaseError);

    Query count;
    count.setSql({"select count(*) from linha"});
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), kRows);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(q.recordCount(), kRows);
}

TEST_P(QueryReadingTest, OtherWorkOnTheSessionWhileAResultIsHalfRead)
{
    Query half;
    openAll(half);
    half.moveTo(20);

    // Another result, one of the same text, a change and engine text on the same session.
    Query other;
    other.setSql({"select nome from linha where id = :id"});
    other.paramByName("id").setInteger(4321);
    other.open();
    EXPECT_EQ(other.field(0).asString(), "Linha 4321");
    Query twin;
    openAll(twin);
    twin.moveTo(kRows - 1);
    EXPECT_EQ(twin.field(0).asInteger(), kRows);
    Query change;
    change.setSql({"insert into linha (id, nome) values (:id, 'Nova')"});
    change.paramByName("id").setInteger(kRows + 1);
    change.execSql();
    session->execNative(QStringLiteral("DELETE FROM linha WHERE id = 2"));

    // The half-read result still gives the rows as they were when it opened.
    EXPECT_EQ(half.recNo(), 20);
    EXPECT_EQ(half.field(0).asInteger(), 21);
    qint64 expected = 21;
    for (; !half.eof(); half.next())
        ASSERT_EQ(half.field(0).asInteger(), expected++);
    EXPECT_EQ(expected, kRows + 1);
    EXPECT_EQ(half.recordCount(), kRows);
    half.moveTo(1);
    EXPECT_EQ(half.field(0).asInteger(), 2);
}

TEST_P(QueryReadingTest, ClosingTheSessionLeavesTheRowsWithTheQuery)
{
    Query q;
    openAll(q);
    q.moveTo(5);
    session.reset(); // the host closes it; the component still names it

    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.recordCount(), kRows);
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), kRows);
}

// Rows come out as they are made (no sort), and row 3000 fails on either engine.
void failAt3000(Query &q, bool sqlite)
{
    if (sqlite)
        q.setSql({"select id, CASE WHEN id = 3000 THEN abs(-9223372036854775807 - 1) ELSE id END v from linha"});
    else
        q.setSql({"select id, 1 / (id - 3000) v from linha"});
}

TEST_P(QueryReadingTest, AFailureInALaterRowComesWithTheNavigationThatReachesIt)
{
    Query q;
    failAt3000(q, isSqlite());
    q.open();
    EXPECT_NO_THROW(q.moveTo(100));
    EXPECT_THROW(q.moveTo(kRows - 1), DatabaseError);
    // The rows before it stay; reading past them keeps failing rather than ending short.
    EXPECT_THROW(q.recordCount(), DatabaseError);
    q.moveTo(50);
    EXPECT_EQ(q.field(0).asInteger(), 51);

    Query after;
    after.setSql({"select count(*) from linha"});
    after.open();
    EXPECT_EQ(after.field(0).asInteger(), kRows);

    // Reopened, the query reads afresh and fails again at the same row.
    q.close();
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_THROW(q.last(), DatabaseError);
}

TEST_P(QueryReadingTest, AFailureWhileOtherWorkMakesTheRestBeReadIsTheQuerysOwn)
{
    Query q;
    failAt3000(q, isSqlite());
    q.open();
    q.moveTo(10);
    // The change has the half-read query read its rest, which fails: the change still runs.
    Query change;
    change.setSql({"insert into linha (id, nome) values (:id, 'Nova')"});
    change.paramByName("id").setInteger(kRows + 1);
    EXPECT_NO_THROW(change.execSql());
    EXPECT_EQ(q.field(0).asInteger(), 11);
    EXPECT_THROW(q.moveTo(kRows - 1), DatabaseError);
    EXPECT_THROW(q.recordCount(), DatabaseError);

    Query count;
    count.setSql({"select count(*) from linha"});
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), kRows + 1);
}

TEST_P(QueryReadingTest, AnEmptyResultIsEmptyAtOnce)
{
    Query q;
    q.setSql({"select id from linha where id < 0"});
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), -1);
    EXPECT_EQ(q.recordCount(), 0);
}

// An expression's column has no declared type: whole numbers in the first rows must not make
// later fractions whole (an amount of 4.041,40 printed as 4.041,00).
TEST_P(QueryReadingTest, AColumnOfWholeNumbersFirstKeepsTheFractionsAfterThem)
{
    Query q;
    q.setSql({"select id, case when id > 4000 then id + 0.4 else 0 end amount from linha order by id"});
    q.open();
    q.moveTo(4000);
    EXPECT_DOUBLE_EQ(q.fieldByName("amount").asFloat(), 4001.4);
    EXPECT_EQ(q.fieldByName("amount").type(), FieldType::Float);
    EXPECT_DOUBLE_EQ(q.fieldByName("amount").value().toDouble(), 4001.4);
    q.first();
    EXPECT_DOUBLE_EQ(q.fieldByName("amount").asFloat(), 0.0);
}

KORVA_INSTANTIATE_ENGINES(QueryReadingTest);

} // namespace
