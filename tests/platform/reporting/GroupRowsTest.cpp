/*
 * Checks a view over one run of equal keys in a dataset, with rows counted from the start of the
 * run. The view moves the dataset's own current row, so the tests watch both, and the count of one
 * group gives the start of the next.
 */
#include "platform/reporting/GroupRows.h"
#include "support/MemoryDataset.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

// Keys 7, 7, 9, 9, 9, 4: three groups, walked as a file per group walks them.
MemoryDataset linhas()
{
    MemoryDataset rows({QStringLiteral("CHAVE"), QStringLiteral("ITEM")});
    int item = 0;
    // Items are numbered from 1 in row order, so a value read back tells which row it came from.
    for (int key : {7, 7, 9, 9, 9, 4})
        rows.rows.push_back({qlonglong(key), qlonglong(++item)});
    return rows;
}

TEST(GroupRows, EachGroupIsItsRowsAloneAndTheRowsStayOnItsLastWhenAMoveGoesPast)
{
    MemoryDataset rows = linhas();
    const struct {
        qsizetype first;
        qlonglong key;
        QList<qlonglong> items;
    } groups[] = {{0, 7, {1, 2}}, {2, 9, {3, 4, 5}}, {5, 4, {6}}};
    qsizetype first = 0;
    for (const auto &g : groups) {
        SCOPED_TRACE(g.key);
        ASSERT_EQ(first, g.first);
        reporting::GroupRows group(rows, first, 0);
        EXPECT_EQ(group.key().toLongLong(), g.key);
        QList<qlonglong> items;
        for (qsizetype row = 0; group.moveTo(row); ++row)
            items << group.value(1).toLongLong();
        EXPECT_EQ(items, g.items);
        // The move past the group left the rows on its last one.
        EXPECT_EQ(rows.current(), first + g.items.size() - 1);
        EXPECT_FALSE(group.moveTo(-1));
        EXPECT_EQ(group.count(), g.items.size());
        // Steps through the starts 0, 2 and 5, and ends at 6, one past the last row.
        first += group.count();
    }
    EXPECT_FALSE(rows.moveTo(first));
}

TEST(GroupRows, ItsCountReadsOnToTheNextGroupAndComesBack)
{
    MemoryDataset rows = linhas();
    reporting::GroupRows group(rows, 2, 0);
    ASSERT_TRUE(group.moveTo(1));
    // Counting must read up to row 5, where the key turns to 4, and then return to row 3.
    EXPECT_EQ(group.count(), 3);
    EXPECT_EQ(rows.current(), 3) << "back on the group's row it stood on";
    EXPECT_TRUE(group.moveTo(2));
    EXPECT_FALSE(group.moveTo(3));
    // A group cannot start past the last row: construction throws instead of giving an empty
    // group.
    EXPECT_THROW(reporting::GroupRows(rows, 6, 0), Error);
}

} // namespace
} // namespace korva::test
