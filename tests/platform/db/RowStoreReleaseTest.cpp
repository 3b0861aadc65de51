// Rows released from the front of a RowStore: the chunks that held only them are freed, and
// the rows after them keep their indexes, as do the rows appended later.

#include "platform/db/RowStore.h"

#include <gtest/gtest.h>

using korva::db::FieldType;
using korva::db::RowStore;

namespace {

// Long enough never to be shared, so that a few rows fill a chunk.
QString longText(qsizetype row) { return QString::number(row) + QString(50000, QLatin1Char('x')); }

void appendRows(RowStore &rows, qsizetype from, qsizetype to)
{
    for (qsizetype r = from; r < to; ++r) {
        rows.beginRow();
        rows.append(QVariant(qlonglong(r)));
        rows.append(QVariant(longText(r)));
        rows.endRow();
    }
}

TEST(RowStoreReleaseTest, ReleasedRowsFreeTheirChunksAndTheRestKeepTheirIndexes)
{
    RowStore rows;
    rows.reset({{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("TEXTO"), FieldType::String}});
    appendRows(rows, 0, 300); // about 15 MB: several chunks
    const size_t whole = rows.memoryUsage();

    rows.releaseBefore(250);
    EXPECT_EQ(rows.firstHeldRow(), 250);
    EXPECT_EQ(rows.rowCount(), 300);
    // What is left is the 50 rows' chunk or two, not the 300 rows'.
    EXPECT_LT(rows.memoryUsage(), whole / 2);
    for (qsizetype r = 250; r < 300; ++r) {
        ASSERT_EQ(rows.value(r, 0).toLongLong(), r);
        ASSERT_EQ(rows.value(r, 1).toString(), longText(r));
    }

    appendRows(rows, 300, 400);
    rows.releaseBefore(390);
    rows.releaseBefore(100); // never backwards
    EXPECT_EQ(rows.firstHeldRow(), 390);
    EXPECT_LT(rows.memoryUsage(), whole / 2);
    for (qsizetype r = 390; r < 400; ++r)
        ASSERT_EQ(rows.value(r, 1).toString(), longText(r));

    rows.releaseBefore(1000); // at most every row appended
    EXPECT_EQ(rows.firstHeldRow(), 400);
    appendRows(rows, 400, 401);
    EXPECT_EQ(rows.value(400, 0).toLongLong(), 400);
}

} // namespace
