// A report over a live query: the page generator reads rows only as far as the pages it lays
// out, and its group breaks and totals hold across the runs in which the query reads its rows,
// on both engines.

#include "forms/QueryDataset.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "support/EngineTest.h"
#include "support/ReportLayout.h"

#include <algorithm>

using namespace korva;
using namespace korva::reporting;
using korva::test::EngineTest;

namespace {

constexpr int kRows = 5000;
constexpr int kGroupSize = 7; // groups straddle the points where the query reads more rows

class QueryDatasetTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        native("CREATE TABLE linha (id INTEGER, grupo INTEGER)", "CREATE TABLE linha (id integer, grupo integer)");
        session->execNative(
            QStringLiteral("INSERT INTO linha (id, grupo) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT i, (i - 1) / %2 FROM n")
                .arg(kRows)
                .arg(kGroupSize));
        report.setDataset(&dataset);
        report.pageSetup = PageSetup::a4Portrait();
        Group &g = report.addGroup("grupo", "GRUPO");
        g.header.height = 5;
        test::dataText(g.header, "cabecalho", "NOME", QRectF(0, 0, 60, 4));
        g.footer.height = 5;
        test::place<Label>(g.footer, QRectF(0, 0, 20, 4), Qt::AlignLeft, "rotulo", "Total");
        test::sum(g.footer, "totalGrupo", "ID", QRectF(100, 0, 40, 4), "0", &g);
        report.detail.height = 4;
        test::dataText(report.detail, "id", "ID", QRectF(0, 0, 20, 4));
        report.summary.height = 5;
        test::place<Label>(report.summary, QRectF(0, 0, 20, 4), Qt::AlignLeft, "rotuloGeral", "Geral");
        test::sum(report.summary, "totalGeral", "ID", QRectF(100, 0, 40, 4), "0");
    }

    // The rows, with the value that row `failing` cannot compute (no sort: rows come out as
    // they are made).
    void failAt(int failing)
    {
        const QString value =
            isSqlite() ? QStringLiteral("CASE WHEN id = %1 THEN abs(-9223372036854775807 - 1) ELSE id END").arg(failing)
                       : QStringLiteral("1 / (id - %1)").arg(failing);
        query.setSql({"select id, grupo, 'G' || grupo nome, " + value + " v from linha"});
    }

    db::Query query;
    forms::QueryDataset dataset{query};
    Report report{QStringLiteral("leitura")};
};

TEST_P(QueryDatasetTest, BreaksAndTotalsHoldAcrossTheQuerysReads)
{
    query.setSql({"select id, grupo, 'G' || grupo nome from linha order by id"});
    Document doc(report);
    ASSERT_TRUE(doc.generateAll());
    QStringList lines;
    for (int i = 0; i < doc.pageCount(); ++i)
        lines << doc.page(i)->lines();

    qint64 expectedId = 1;
    int groups = 0;
    for (qsizetype at = 0; at < lines.size() && lines[at] != "Geral";) {
        const qint64 group = (expectedId - 1) / kGroupSize;
        ASSERT_EQ(lines[at++], QStringLiteral("G%1").arg(group)) << "at line " << at;
        qint64 sum = 0;
        for (; expectedId <= kRows && (expectedId - 1) / kGroupSize == group; ++expectedId, ++at) {
            ASSERT_EQ(lines[at], QString::number(expectedId)) << "at line " << at;
            sum += expectedId;
        }
        ASSERT_EQ(lines[at++], "Total");
        ASSERT_EQ(lines[at++], QString::number(sum)) << "group " << group;
        ++groups;
    }
    EXPECT_EQ(expectedId, kRows + 1);
    EXPECT_EQ(groups, (kRows + kGroupSize - 1) / kGroupSize);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), QString::number(qint64(kRows) * (kRows + 1) / 2));
}

TEST_P(QueryDatasetTest, TheFirstPageReadsNoFurtherThanItShows)
{
    // Row 2000 cannot be computed: the first pages never reach it, the whole report does.
    failAt(2000);
    Document doc(report);
    ASSERT_NE(doc.page(0), nullptr);
    EXPECT_EQ(doc.page(0)->lines().first(), "G0");
    EXPECT_TRUE(query.isActive());
    EXPECT_THROW(doc.generateAll(), DatabaseError);
    EXPECT_GT(doc.pageCount(), 1);
    EXPECT_FALSE(doc.isComplete());
}

TEST_P(QueryDatasetTest, TheQueryOpensAfterTheStartHandlerAndStandsOnTheRowBeingPrinted)
{
    report.beforePrint = [&](Report &) {
        EXPECT_FALSE(query.isActive());
        query.setSql({"select id, grupo, 'G' || grupo nome from linha where id <= 100 order by id"});
    };
    QStringList seen; // the query's row as each detail prints (twice for one laid out again on the next page)
    report.find<DataText>("id")->onPrint = [&](Element &, const PrintContext &) {
        seen << query.fieldByName("ID").asString();
    };
    Document doc(report);
    ASSERT_TRUE(doc.generateAll());
    QStringList ids;
    for (int id = 1; id <= 100; ++id)
        ids << QString::number(id);
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, ids);
    EXPECT_EQ(query.recNo(), 99) << "the report leaves the query on its last row";
}

TEST_P(QueryDatasetTest, AMissingFieldIsTheQuerysError)
{
    query.setSql({"select id, grupo, 'G' || grupo nome from linha order by id"});
    report.detail.add<DataText>("errado", "NAO_EXISTE").geometry = QRectF(30, 0, 10, 4);
    Document doc(report);
    try {
        doc.page(0);
        FAIL() << "laid out";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("NAO_EXISTE")) << e.what();
    }
}

KORVA_INSTANTIATE_ENGINES(QueryDatasetTest);

} // namespace
