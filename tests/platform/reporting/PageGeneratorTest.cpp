#include "platform/core/Error.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Memo.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "support/MemoryDataset.h"
#include "support/PdfTools.h"
#include "support/ReportLayout.h"

#include <QFontMetricsF>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva;
using namespace korva::reporting;

namespace {

// Items of suppliers in notes, in the order of supplier, note and material, and a layout over
// them: page header, a group per supplier with header and footer total, a detail row, a
// summary total and a page footer.
class PageGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report.setDataset(&items);
        report.pageSetup = PageSetup::a4Portrait();
        Group &g = test::itemsBySupplier(report, "cabecalho");
        test::dataText(report.detail, "nota", "NOTA", QRectF(0, 0, 20, 4)).resetGroup = &g;
        test::dataText(report.detail, "material", "MATERIAL", QRectF(25, 0, 50, 4));
        test::dataText(report.detail, "total", "TOTAL", QRectF(100, 0, 40, 4), Qt::AlignRight, "#,0.00;-#,0.00");
    }

    // `count` items of supplier ZETA, notes 101 on, each of `total`.
    void addZeta(int count, double total)
    {
        for (int i = 1; i <= count; ++i)
            items.rows.push_back({"ZETA", qlonglong(100 + i), QStringLiteral("Item %1").arg(i), total, QVariant()});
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

    test::MemoryDataset items{{"FORNECEDOR", "NOTA", "MATERIAL", "TOTAL", "OBS"},
                              {{"ACME", 1LL, "Parafuso", 1234.5, QVariant()},
                               {"ACME", 1LL, "Porca", -10.0, "uma linha"},
                               {"ACME", 2LL, "Arruela", 5.0, QVariant()},
                               {"BETA", 2LL, "Prego", 100.0, QVariant()}}};
    Report report{QStringLiteral("itens")};
};

TEST_F(PageGeneratorTest, GroupsTotalsAndFootersInOrder)
{
    EXPECT_EQ(allLines(),
              QStringList({"Relação de itens", "ACME", "1", "Parafuso", "1.234,50", "1", "Porca", "-10,00", "2",
                           "Arruela", "5,00", "1.229,50", "BETA", "2", "Prego", "100,00", "100,00", "1.329,50", "1"}));
}

TEST_F(PageGeneratorTest, RepeatedValuesAreSuppressedUntilTheirGroupBreaks)
{
    report.find<DataText>("nota")->suppressRepeated = true;
    const QStringList lines = allLines();
    // Note 1 once for its two items; note 2 prints again after the supplier changes.
    EXPECT_EQ(lines.mid(2, 9),
              QStringList({"1", "Parafuso", "1.234,50", "Porca", "-10,00", "2", "Arruela", "5,00", "1.229,50"}));
    EXPECT_EQ(lines.mid(12, 3), QStringList({"2", "Prego", "100,00"}));

    report.find<DataText>("nota")->resetGroup = nullptr;
    EXPECT_EQ(allLines().mid(12, 3), QStringList({"Prego", "100,00", "100,00"}));
}

TEST_F(PageGeneratorTest, NegativeTotalsInParenthesesAndHandlersSeeCurrentTotals)
{
    for (qsizetype row = 0; row < qsizetype(items.rows.size()); ++row)
        if (items.at(row, "FORNECEDOR") == "BETA" || items.at(row, "MATERIAL") == "Parafuso")
            items.at(row, "TOTAL") = -items.at(row, "TOTAL").toDouble();
    double seen = 0;
    report.groups()[0]->footer.beforePrint = [&](Band &, const PrintContext &context) {
        seen = context.value(*report.find<Sum>("totalFornecedor"));
    };
    const QStringList lines = allLines();
    EXPECT_TRUE(lines.contains("(1.239,50)"));
    EXPECT_TRUE(lines.contains("(100,00)"));
    EXPECT_TRUE(lines.contains("(1.339,50)"));
    EXPECT_DOUBLE_EQ(seen, -100.0);
}

TEST_F(PageGeneratorTest, AFieldOrFormatSwitchedByAHandlerPrintsEachRowByItsOwn)
{
    // The texts of a value that repeats are kept, but never across another field or format,
    // however the handler builds their names.
    auto &total = *report.find<DataText>("total");
    total.onPrint = [&](Element &, const PrintContext &) {
        const QString material = items.at(items.current(), "MATERIAL").toString();
        total.field = material == "Arruela" ? QStringLiteral("NO") + QStringLiteral("TA") : QStringLiteral("TOTAL");
        total.displayFormat = material == "Porca" ? QStringLiteral("0.0") : QStringLiteral("#,0.00;-#,0.00");
    };
    items.at(1, "TOTAL") = 1234.5; // Porca: Parafuso's value, in another format
    const QStringList lines = allLines();
    EXPECT_EQ(lines.mid(2, 9),
              QStringList({"1", "Parafuso", "1.234,50", "1", "Porca", "1234,5", "2", "Arruela", "2,00"}));
    EXPECT_EQ(lines.mid(13, 3), QStringList({"2", "Prego", "100,00"}));
}

TEST_F(PageGeneratorTest, PagesBreakBeforeARowThatDoesNotFitAndRepeatHeaderAndFooter)
{
    addZeta(200, 1);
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

// Rows and totals are each run's own: two layouts of the report taken page by page in turn,
// and a layout after them, give the pages of a layout alone.
TEST_F(PageGeneratorTest, RunsInTurnGiveThePagesOfARunAlone)
{
    addZeta(200, 1);
    std::vector<QStringList> alone;
    {
        Document doc(report);
        ASSERT_TRUE(doc.generateAll());
        for (int i = 0; i < doc.pageCount(); ++i)
            alone.push_back(doc.page(i)->lines());
    }
    ASSERT_GE(alone.size(), 3u);
    Document first(report), second(report);
    for (int i = 0; i < int(alone.size()); ++i) {
        EXPECT_EQ(first.page(i)->lines(), alone[size_t(i)]) << "page " << i + 1;
        EXPECT_EQ(second.page(i)->lines(), alone[size_t(i)]) << "page " << i + 1;
    }
    QStringList again;
    for (const QStringList &page : alone)
        again << page;
    EXPECT_EQ(allLines(), again);
}

TEST_F(PageGeneratorTest, MemoGrowsTheBandOrKeepsItsHeightAndCuts)
{
    items.at(1, "OBS") = "primeira linha\n\nterceira"; // Porca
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
        const Page::Text *neighbour = nullptr;
        for (const Page::Text &t : page->texts)
            if (page->text(t) == u"1.234,50" && &t != f.text)
                neighbour = &t;
        ASSERT_TRUE(neighbour) << "the neighbour's text was not printed";
        EXPECT_GT(f.text->x, neighbour->x + neighbour->width) << "the two stay apart";
        EXPECT_NEAR(find(doc, u"Parafuso").baseline, f.baseline, 1e-3);
    }
}

// Each run of a group with outline fields has one entry, on the page where its first band that
// prints goes, at that band's top: a supplier's header, and for the notes inside, whose header
// is empty, their first row, pushed to the next page with it. Suppliers of every size from
// under a page to over one put those bands at every place on a page, its top and bottom too.
TEST_F(PageGeneratorTest, EachRunHasOneEntryWhereItsFirstBandPrints)
{
    report.groups()[0]->outlineFields = {"FORNECEDOR"};
    report.addGroup("grupoNota", "NOTA").outlineFields = {"NOTA", "OBS"};
    const QStringList suppliers{"ALFA", "BRAVO", "CHARLIE", "DELTA"};
    const double left = report.pageSetup.printable().left();
    const double top = report.pageSetup.printable().top() + report.pageHeader.height;
    bool supplierOnTop = false, noteOnTop = false;
    for (int first = 50; first <= 75; ++first) {
        SCOPED_TRACE(testing::Message() << first << " items of the first supplier");
        // Notes of 7 items, numbered on from supplier to supplier; every third has a remark,
        // which its title carries.
        items.rows.clear();
        QHash<QString, QString> titles; // by the note's number as printed
        qlonglong note = 100;
        for (const QString &supplier : suppliers) {
            const int count = supplier == suppliers.first() ? first : 30;
            for (int i = 0; i < count; ++i) {
                if (i % 7 == 0)
                    ++note;
                const QVariant remark = note % 3 == 0 ? QVariant(QStringLiteral("obs %1").arg(note)) : QVariant();
                titles[QString::number(note)] =
                    QString::number(note) + (remark.isNull() ? "" : " - " + remark.toString());
                items.rows.push_back({supplier, note, QStringLiteral("Item %1").arg(i), 1.0, remark});
            }
        }

        // Where each run's first band is, from the texts of the pages: the supplier's name in
        // its header, the note's number in its first row.
        Document doc(report);
        ASSERT_TRUE(doc.generateAll());
        ASSERT_GE(doc.pageCount(), 2);
        QStringList expected, entries;
        QSet<QString> seen;
        for (int i = 0; i < doc.pageCount(); ++i) {
            const Page &page = *doc.page(i);
            for (const Page::Text &t : page.texts) {
                const QString text = page.text(t).toString();
                const bool supplier = suppliers.contains(text), row = titles.contains(text);
                if (std::abs(t.x - left) > 1e-3 || !(supplier || row) || seen.contains(text))
                    continue;
                seen.insert(text);
                expected << QStringLiteral("page %1, level %2, %3 at %4")
                                .arg(i + 1)
                                .arg(supplier ? 0 : 1)
                                .arg(supplier ? text : titles[text])
                                .arg(t.y);
                if (std::abs(t.y - top) < 1e-3)
                    (supplier ? supplierOnTop : noteOnTop) = true;
            }
            for (const Page::OutlineEntry &e : page.outline)
                entries << QStringLiteral("page %1, level %2, %3 at %4").arg(i + 1).arg(e.level).arg(e.title).arg(e.y);
        }
        EXPECT_EQ(entries.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
    EXPECT_TRUE(supplierOnTop) << "some supplier's header went to the top of a page";
    EXPECT_TRUE(noteOnTop) << "some note's first row went to the top of a page, its supplier on the page before";
}

TEST_F(PageGeneratorTest, EmptyDataGivesOnePageAndAMissingFieldAClearError)
{
    items.rows.clear();
    EXPECT_EQ(allLines(), QStringList({"Relação de itens", "0,00", "1"}));

    report.detail.add<DataText>("errado", "NAO_EXISTE").geometry = QRectF(0, 0, 10, 4);
    items.rows.push_back({"ACME", 1LL, "x", 1.0, QVariant()});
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
    addZeta(150, -1);
    QTemporaryDir dir;
    const PrintJob job{.device = PrintJob::Device::PdfFile, .fileName = dir.filePath(QStringLiteral("itens.pdf"))};
    ASSERT_TRUE(report.print(job));
    const QStringList pages = test::pdfPageTexts(job.fileName);
    ASSERT_GE(pages.size(), 2) << "pdftotext is part of the test set-up";
    for (qsizetype i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QString::fromUtf8("Relação de itens"))) << i;
        EXPECT_TRUE(pages[i].trimmed().endsWith(QString::number(i + 1))) << i;
    }
    EXPECT_TRUE(pages.first().contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("(150,00)"))); // the supplier's total
    EXPECT_TRUE(pages.last().contains(QStringLiteral("1.179,50"))); // the report's
}

// The screen's pages are the viewer's to lay out: a print to the screen device is refused.
TEST_F(PageGeneratorTest, PrintRefusesTheScreenDevice)
{
    try {
        report.print(PrintJob{.device = PrintJob::Device::Screen});
        FAIL() << "printed";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Report itens: the screen device"))) << e.what();
    }
}

} // namespace
