#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/Memo.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"
#include "support/PrintDialogs.h"
#include "support/SqliteTest.h"

#include <QFontMetricsF>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva;
using namespace korva::reporting;

namespace {

// A supplier/note/item table and a layout over it: page header, a group per supplier with
// header and footer total, a detail row, a summary total and a page footer.
class PageGeneratorTest : public test::SqliteTest {
protected:
    void SetUp() override
    {
        SqliteTest::SetUp();
        session->execNative(QStringLiteral(
            "CREATE TABLE item (fornecedor TEXT, nota INTEGER, material TEXT, total REAL, obs TEXT);"
            "INSERT INTO item VALUES ('ACME', 1, 'Parafuso', 1234.5, NULL),"
            " ('ACME', 1, 'Porca', -10, 'uma linha'),"
            " ('ACME', 2, 'Arruela', 5, NULL),"
            " ('BETA', 2, 'Prego', 100, NULL);"));
        query.setSql({"select * from item order by fornecedor, nota, material"});
        report.setDataset(&query);
        report.pageSetup = PageSetup::a4Portrait();

        report.pageHeader.height = 10;
        report.pageHeader.add<Label>("titulo", "Relação de itens").geometry = QRectF(0, 0, 100, 5);
        report.pageFooter.height = 6;
        auto &page = report.pageFooter.add<SystemVariable>("pagina", SystemVariable::Variable::PageNumber);
        page.geometry = QRectF(150, 0, 40, 4);
        page.alignment = Qt::AlignRight;

        Group &g = report.addGroup("grupoFornecedor", "FORNECEDOR");
        g.header.height = 5;
        g.header.add<DataText>("cabecalho", "FORNECEDOR").geometry = QRectF(0, 0, 60, 4);
        g.footer.height = 5;
        auto &groupTotal = g.footer.add<Sum>("totalFornecedor", "TOTAL");
        groupTotal.geometry = QRectF(100, 0, 40, 4);
        groupTotal.alignment = Qt::AlignRight;
        groupTotal.displayFormat = "#,0.00;(#,0.00)";
        groupTotal.resetGroup = &g;

        report.detail.height = 4;
        auto &nota = report.detail.add<DataText>("nota", "NOTA");
        nota.geometry = QRectF(0, 0, 20, 4);
        nota.resetGroup = &g;
        report.detail.add<DataText>("material", "MATERIAL").geometry = QRectF(25, 0, 50, 4);
        auto &total = report.detail.add<DataText>("total", "TOTAL");
        total.geometry = QRectF(100, 0, 40, 4);
        total.alignment = Qt::AlignRight;
        total.displayFormat = "#,0.00;-#,0.00";

        report.summary.height = 5;
        auto &all = report.summary.add<Sum>("totalGeral", "TOTAL");
        all.geometry = QRectF(100, 0, 40, 4);
        all.alignment = Qt::AlignRight;
        all.displayFormat = "#,0.00;(#,0.00)";
    }

    QStringList allLines()
    {
        Document doc(report);
        doc.generateAll();
        QStringList lines;
        for (int i = 0; i < doc.pageCount(); ++i)
            lines << doc.page(i)->lines();
        return lines;
    }

    db::Query query;
    Report report{QStringLiteral("itens")};
};

TEST_F(PageGeneratorTest, GroupsTotalsAndFootersInOrder)
{
    EXPECT_EQ(allLines(), QStringList({"Relação de itens", "ACME", "1", "Parafuso", "1.234,50", "1", "Porca", "-10,00",
                                       "2", "Arruela", "5,00", "1.229,50", "BETA", "2", "Prego", "100,00", "100,00",
                                       "1.329,50", "1"}));
}

TEST_F(PageGeneratorTest, RepeatedValuesAreSuppressedUntilTheirGroupBreaks)
{
    report.find<DataText>("nota")->suppressRepeated = true;
    const QStringList lines = allLines();
    // Note 1 once for its two items; note 2 prints again after the supplier changes.
    EXPECT_EQ(lines.mid(2, 9), QStringList({"1", "Parafuso", "1.234,50", "Porca", "-10,00", "2", "Arruela", "5,00", "1.229,50"}));
    EXPECT_EQ(lines.mid(12, 3), QStringList({"2", "Prego", "100,00"}));

    report.find<DataText>("nota")->resetGroup = nullptr;
    EXPECT_EQ(allLines().mid(12, 3), QStringList({"Prego", "100,00", "100,00"}));
}

TEST_F(PageGeneratorTest, NegativeTotalsInParenthesesAndHandlersSeeCurrentTotals)
{
    session->execNative(QStringLiteral("UPDATE item SET total = -total WHERE fornecedor = 'BETA' OR material = 'Parafuso'"));
    double seen = 0;
    report.groups()[0]->footer.beforePrint = [&](Band &) { seen = report.find<Sum>("totalFornecedor")->value(); };
    const QStringList lines = allLines();
    EXPECT_TRUE(lines.contains("(1.239,50)"));
    EXPECT_TRUE(lines.contains("(100,00)"));
    EXPECT_TRUE(lines.contains("(1.339,50)"));
    EXPECT_DOUBLE_EQ(seen, -100.0);
}

TEST_F(PageGeneratorTest, PagesBreakBeforeARowThatDoesNotFitAndRepeatHeaderAndFooter)
{
    session->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                       "INSERT INTO item SELECT 'ZETA', 100 + i, 'Item ' || i, 1, NULL FROM n"));
    Document doc(report);
    ASSERT_TRUE(doc.generateAll());
    ASSERT_GE(doc.pageCount(), 2);
    const double bottom = report.pageSetup.printable().bottom() - report.pageFooter.height;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const Page *page = doc.page(i);
        EXPECT_EQ(page->lines().first(), "Relação de itens");
        EXPECT_EQ(page->lines().last(), QString::number(i + 1));
        for (const Page::Text &t : page->texts) {
            if (page->text(t) != QString::number(i + 1)) {
                EXPECT_LE(t.y, bottom);
            }
        }
    }
    EXPECT_EQ(doc.page(doc.pageCount() - 1)->lines().mid(doc.page(doc.pageCount() - 1)->lines().size() - 3),
              QStringList({"200,00", "1.529,50", QString::number(doc.pageCount())}));
}

TEST_F(PageGeneratorTest, MemoGrowsTheBandOrKeepsItsHeightAndCuts)
{
    session->execNative(QStringLiteral("UPDATE item SET obs = 'primeira linha' || char(10) || char(10) || 'terceira' WHERE material = 'Porca'"));
    auto &memo = report.detail.add<Memo>("obs");
    memo.field = "OBS";
    memo.geometry = QRectF(145, 0, 40, 4);
    auto heightOfPorca = [&](bool stretch) {
        memo.stretch = stretch;
        Document doc(report);
        const Page *page = doc.page(0);
        double porca = 0, next = 0;
        for (const Page::Text &t : page->texts) {
            if (page->text(t) == u"Porca")
                porca = t.y;
            if (page->text(t) == u"Arruela")
                next = t.y;
        }
        return std::make_pair(next - porca, page->lines());
    };
    const auto [grown, grownLines] = heightOfPorca(true);
    EXPECT_GT(grown, 3 * 3.0); // three lines, the empty one kept
    EXPECT_TRUE(grownLines.contains("terceira"));
    const auto [fixed, fixedLines] = heightOfPorca(false);
    EXPECT_DOUBLE_EQ(fixed, 4.0);
    EXPECT_TRUE(fixedLines.contains("primeira linha"));
    EXPECT_FALSE(fixedLines.contains("terceira"));
}

TEST_F(PageGeneratorTest, AWholeTextTakesTheBlankRoomBeforeItThenShrinksButIsNeverCut)
{
    // "1.234,50" needs about 11 mm at 8 pt; its cell is 5 mm wide and ends at 140 (on the
    // page, past the margin).
    auto &total = *report.find<DataText>("total");
    total.geometry = QRectF(135, 0, 5, 4);
    const double edge = report.pageSetup.printable().left() + 140;
    struct Found {
        const Page::Text *text = nullptr;
        double points = 0;
        double baseline = 0;
    };
    auto find = [](Document &doc, QStringView wanted) {
        const Page *page = doc.page(0);
        Found f;
        for (const Page::Text &t : page->texts)
            if (!f.text && page->text(t) == wanted) {
                f.text = &t;
                f.points = doc.fonts()[t.font].pointSize;
                f.baseline = t.y + QFontMetricsF(doc.fonts()[t.font].qfont(1000)).ascent() *
                                       doc.fonts()[t.font].pointSize * 25.4 / 72 / 1000;
            }
        return f;
    };
    {
        Document doc(report);
        EXPECT_FALSE(doc.page(0)->lines().contains("1.234,50")) << "a cut text is the default";
    }
    total.overflow = Element::Overflow::Whole;
    {
        // Blank room up to the material's name: full size, ending at the cell's edge.
        Document doc(report);
        const Found f = find(doc, u"1.234,50");
        ASSERT_TRUE(f.text);
        EXPECT_DOUBLE_EQ(f.points, 8);
        EXPECT_NEAR(f.text->x + f.text->width, edge, 1e-3);
        EXPECT_LT(f.text->x, edge - 5);
    }
    {
        // A neighbour that ends 4 mm before the cell leaves too little room: the text shrinks to
        // fit beside it, on the same baseline.
        auto &vizinho = report.detail.add<DataText>("vizinho", "TOTAL");
        vizinho.geometry = QRectF(110, 0, 21, 4);
        vizinho.alignment = Qt::AlignRight;
        vizinho.displayFormat = "#,0.00;-#,0.00";
        Document doc(report);
        const Found f = find(doc, u"1.234,50");
        ASSERT_TRUE(f.text);
        EXPECT_LT(f.points, 8);
        EXPECT_GE(f.points, 5);
        EXPECT_NEAR(f.text->x + f.text->width, edge, 1e-3);
        const Page *page = doc.page(0);
        for (const Page::Text &t : page->texts)
            if (page->text(t) == u"1.234,50" && &t != f.text) {
                EXPECT_GT(f.text->x, t.x + t.width) << "the two stay apart";
                EXPECT_NEAR(find(doc, u"Parafuso").baseline, f.baseline, 1e-3);
            }
    }
}

TEST_F(PageGeneratorTest, EmptyDataGivesOnePageAndAMissingFieldAClearError)
{
    session->execNative(QStringLiteral("DELETE FROM item"));
    EXPECT_EQ(allLines(), QStringList({"Relação de itens", "0,00", "1"}));

    report.detail.add<DataText>("errado", "NAO_EXISTE").geometry = QRectF(0, 0, 10, 4);
    query.close();
    session->execNative(QStringLiteral("INSERT INTO item VALUES ('ACME', 1, 'x', 1, NULL)"));
    Document doc(report);
    try {
        doc.page(0);
        FAIL() << "laid out";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("NAO_EXISTE"));
    }
}

} // namespace

namespace {

TEST_F(PageGeneratorTest, PdfFileHoldsEveryPageWithItsHeaderFooterAndTotals)
{
    session->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                                       "INSERT INTO item SELECT 'ZETA', 100 + i, 'Item ' || i, -1, NULL FROM n"));
    QTemporaryDir dir;
    report.deviceType = QStringLiteral("PDFFile");
    report.textFileName = dir.filePath(QStringLiteral("itens.pdf"));
    ASSERT_TRUE(report.print());
    const QStringList pages = test::pdfPageTexts(report.textFileName);
    ASSERT_GE(pages.size(), 2) << "pdftotext is part of the test set-up";
    for (qsizetype i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QString::fromUtf8("Relação de itens"))) << i;
        EXPECT_TRUE(pages[i].trimmed().endsWith(QString::number(i + 1))) << i;
    }
    EXPECT_TRUE(pages.first().contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("(150,00)"))); // the supplier's total
    EXPECT_TRUE(pages.last().contains(QStringLiteral("1.179,50"))); // the report's
}

} // namespace
