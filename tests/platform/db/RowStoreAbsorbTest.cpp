// Rows appended to another store and moved in whole keep their values, texts shared through
// either store's dictionaries included, beside rows appended before and after them; the types
// their values refined come along; releasing them frees their memory.

#include "platform/db/RowStore.h"

#include <gtest/gtest.h>

using korva::db::FieldType;
using korva::db::RowStore;

namespace {

// Texts repeated, so that they are shared; a different set in each store.
QString textOf(const char *set, qsizetype row) { return QStringLiteral("%1 %2").arg(QLatin1String(set)).arg(row % 5); }

void appendRows(RowStore &rows, const char *set, qsizetype from, qsizetype to)
{
    for (qsizetype r = from; r < to; ++r) {
        rows.beginRow();
        rows.append(QVariant(qlonglong(r)));
        rows.append(QVariant(textOf(set, r)));
        rows.append(r % 3 ? QVariant(r * 0.5) : QVariant());
        rows.endRow();
    }
}

TEST(RowStoreAbsorbTest, MovedRowsKeepTheirValuesBesideThoseAppendedBeforeAndAfter)
{
    const std::vector<RowStore::Column> columns{{QStringLiteral("ID"), FieldType::Integer},
                                                {QStringLiteral("NOME"), FieldType::String},
                                                {QStringLiteral("VALOR"), FieldType::Unknown}};
    RowStore rows;
    rows.reset(columns);
    appendRows(rows, "antes", 0, 100);
    for (int part = 0; part < 3; ++part) {
        RowStore run(size_t(4) << 10); // several chunks each
        run.reset(rows.columns());
        appendRows(run, part % 2 ? "impar" : "par", rows.rowCount(), rows.rowCount() + 500);
        run.setColumnType(2, FieldType::Float);
        rows.absorb(std::move(run));
        EXPECT_EQ(run.rowCount(), 0);
    }
    EXPECT_EQ(rows.columns()[2].type, FieldType::Float);
    // After rows moved in, a row appended here shares its texts through this store's own.
    appendRows(rows, "antes", 1600, 1700);
    ASSERT_EQ(rows.rowCount(), 1700);

    const auto expect = [&rows](qsizetype r) {
        const char *set = r < 100 || r >= 1600 ? "antes" : ((r - 100) / 500) % 2 ? "impar" : "par";
        ASSERT_EQ(rows.value(r, 0).toLongLong(), r);
        ASSERT_EQ(rows.value(r, 1).toString(), textOf(set, r)) << r;
        ASSERT_EQ(rows.isNull(r, 2), r % 3 == 0) << r;
        if (r % 3)
            ASSERT_EQ(rows.value(r, 2).toDouble(), r * 0.5);
    };
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        expect(r);

    const size_t whole = rows.memoryUsage();
    rows.releaseBefore(1550);
    EXPECT_LT(rows.memoryUsage(), whole);
    for (qsizetype r = 1550; r < rows.rowCount(); ++r)
        expect(r);
}

} // namespace
