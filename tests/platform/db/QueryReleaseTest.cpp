// A query whose reader goes through its rows once releases those behind it: the rest keep their
// indexes and values, and moving back to a released row fails instead of reading another row.
// Read as a statement's result and, with a parameter on PostgreSQL, through a cursor.

#include "LinhaTest.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"

using namespace korva;
using namespace korva::db;
using korva::test::LinhaTest;

namespace {

constexpr int kRows = korva::test::kLinhas;

class QueryReleaseTest : public LinhaTest {
protected:
    // Every row of `linha` in order, with or without a parameter.
    static void openAll(Query &q, bool withParameter)
    {
        if (withParameter) {
            q.setSql({"select id, nome from linha where id >= :desde order by id"});
            q.paramByName("desde").setInteger(1);
        } else {
            q.setSql({"select id, nome from linha order by id"});
        }
        q.open();
    }
};

TEST_P(QueryReleaseTest, ReleasedRowsFailLoudlyAndTheRestKeepTheirIndexes)
{
    for (const bool withParameter : {false, true}) {
        SCOPED_TRACE(withParameter ? "with a parameter" : "without parameters");
        Query q;
        openAll(q, withParameter);
        q.moveTo(3000);
        q.releaseBefore(2500);
        EXPECT_EQ(q.firstHeldRow(), 2500);
        EXPECT_EQ(q.recNo(), 3000);
        EXPECT_EQ(q.field(0).asInteger(), 3001);

        EXPECT_THROW(q.moveTo(2499), DatabaseError);
        EXPECT_THROW(q.first(), DatabaseError);
        EXPECT_THROW(q.heldValue(0, 0), DatabaseError);
        EXPECT_EQ(q.recNo(), 3000); // a refused move leaves the row where it was
        EXPECT_EQ(q.heldValue(2500, 1).toString(), QStringLiteral("Linha 2501"));

        q.moveTo(2500);
        EXPECT_EQ(q.field(0).asInteger(), 2501);
        EXPECT_THROW(q.prior(), DatabaseError);
        qint64 expected = 2501;
        for (; !q.eof(); q.next())
            ASSERT_EQ(q.field(0).asInteger(), expected++);
        EXPECT_EQ(expected, kRows + 1);
        EXPECT_EQ(q.recordCount(), kRows);

        // Opened again, the query has every row.
        q.close();
        q.open();
        EXPECT_EQ(q.firstHeldRow(), 0);
        EXPECT_EQ(q.field(0).asInteger(), 1);
    }
}

TEST_P(QueryReleaseTest, TheCurrentRowAndTheEditsOfRowsKeptStay)
{
    Query q;
    openAll(q, true);
    q.moveTo(10);
    q.releaseBefore(100); // never the row the query stands on
    EXPECT_EQ(q.firstHeldRow(), 10);
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("Linha 11"));

    q.moveTo(20);
    q.edit();
    q.field(1).setValue(QStringLiteral("vinte"));
    q.post();
    q.moveTo(30);
    q.edit();
    q.field(1).setValue(QStringLiteral("trinta"));
    q.post();
    q.releaseBefore(25);
    EXPECT_THROW(q.moveTo(20), DatabaseError);
    q.moveTo(30);
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("trinta"));
}

KORVA_INSTANTIATE_ENGINES(QueryReleaseTest);

} // namespace
