/*
 * Drives a ReportViewer in a real window and checks paging, status texts, zoom, painting,
 * interrupted layouts, failures and printing. The fixture owns the dataset, the report and the
 * viewer; a test adds rows, calls generate(), then steers the viewer through its slots and scroll
 * bars. Page contents are compared with those of a separate, complete layout of the same report.
 * Pages are laid out on demand and events are handled in between, so several tests queue a zero
 * timer or listen to a signal just before a blocking call, to act while that call is still
 * running.
 */
#include "platform/reporting/ReportViewer.h"
#include "platform/core/Error.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Report.h"
#include "support/MemoryDataset.h"
#include "support/ReportLayout.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

// Readable failures: gtest finds this beside QString.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

using namespace korva;
using namespace korva::reporting;

namespace {

constexpr int kMargin = ReportViewer::kMargin;

// Items of a few suppliers and a layout over them: page header, a group per supplier with a
// total, a detail row, a summary total and the page number in the page footer.
class ReportViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The report is given a pointer to the fixture's dataset, so rows added later by addRows()
        // are seen as long as they are there before generate().
        report.setDataset(&items);
        test::itemsBySupplier(report, "fornecedor");
        // The failure test looks this element up by its name "material" to hang an onPrint hook on
        // it, so the name must stay in step with that test.
        test::dataText(report.detail, "material", "MATERIAL", QRectF(10, 0, 60, 4));
        test::dataText(report.detail, "total", "TOTAL", QRectF(100, 0, 40, 4), Qt::AlignRight, "#,0.00");

        viewer.setReport(&report);
        viewer.resize(800, 600);
        viewer.show();
        // The tests read pixels and scroll ranges, which need a window that is really on screen
        // with its final size. A failure here is fatal, so the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    // `count` items, 50 to a supplier (about 65 fit on a page), in the order of supplier and
    // material.
    void addRows(int count)
    {
        // Integer division makes the first group one short: items 1 to 49 go to "Fornecedor 0", 50
        // to 99 to "Fornecedor 1". With 150 rows the last item stands alone in "Fornecedor 3". The
        // number is padded to five digits so that text order equals numeric order within a
        // supplier.
        for (int i = 1; i <= count; ++i)
            items.rows.push_back({QStringLiteral("Fornecedor %1").arg(i / 50),
                                  QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')), double(i)});
        // Compares text, not numbers, so "Fornecedor 10" comes before "Fornecedor 2". Each
        // supplier's rows still stand together, which is what the grouping needs.
        std::sort(items.rows.begin(), items.rows.end(), [](const QVariantList &a, const QVariantList &b) {
            return std::pair(a[0].toString(), a[1].toString()) < std::pair(b[0].toString(), b[1].toString());
        });
    }

    // What a fresh layout of the report gives, page by page.
    std::vector<QStringList> expectedPages()
    {
        // A Document of its own, apart from the viewer's, so this can be called while the viewer
        // has laid out only some of its pages.
        Document document(report);
        document.generateAll();
        std::vector<QStringList> pages;
        for (int i = 0; i < document.pageCount(); ++i)
            pages.push_back(document.page(i)->lines());
        return pages;
    }

    // Pages laid out so far, which is the report's full length only once the document is complete.
    // Call it only after a generate() that succeeded: document() is null after one that failed.
    int laidOut() const { return viewer.document()->pageCount(); }

    // Coordinates are those of the viewport, so they shift against the paper as the bars scroll.
    // Each call paints the viewport afresh; grab once instead when many pixels are needed.
    QRgb pixel(int x, int y) { return viewer.viewport()->grab().toImage().pixel(x, y); }
    QRgb background() const { return viewer.palette().color(QPalette::Dark).rgb(); }
    QRgb paper() const { return viewer.palette().color(QPalette::Base).rgb(); }

    // Declaration order matters: members are destroyed in reverse, so the viewer goes before the
    // report it points to, and the report before its dataset.
    test::MemoryDataset items{{"FORNECEDOR", "MATERIAL", "TOTAL"}};
    Report report{QStringLiteral("itens")};
    ReportViewer viewer;
};

// The preview window's Page Down and Page Up, through the viewer's bars.
void pageDown(ReportViewer &v)
{
    QScrollBar *bar = v.verticalScrollBar();
    // This difference is the bar's maximum. Since setValue() clamps, the last partial step lands
    // on it exactly and the equality is reached. On the last page nextPage() stays put, so the
    // view jumps back to that page's top.
    if (bar->value() == v.verticalRange() - v.visibleHeight()) {
        v.nextPage();
        bar->setValue(0);
    } else {
        bar->setValue(bar->value() + 10 * bar->singleStep());
    }
}

void pageUp(ReportViewer &v)
{
    // Mirror of pageDown(): the page is changed first, then the bar is set from the ranges of the
    // page now shown. On the first page this leads to the bottom of that same page.
    QScrollBar *bar = v.verticalScrollBar();
    if (bar->value() == 0) {
        v.previousPage();
        bar->setValue(v.verticalRange() - v.visibleHeight());
    } else {
        bar->setValue(bar->value() - 10 * bar->singleStep());
    }
}

TEST_F(ReportViewerTest, NavigatesPagesAndAnnouncesEveryChange)
{
    addRows(700);
    viewer.nextPage(); // nothing generated yet: nothing to move
    EXPECT_EQ(viewer.currentPage(), 0);
    EXPECT_EQ(viewer.statusText(), "");

    // Set up before generate(), so that the announcement of page 1 is counted too.
    QSignalSpy changes(&viewer, &ReportViewer::pageChanged);
    viewer.generate();
    const std::vector<QStringList> expected = expectedPages();
    const int pages = int(expected.size());
    // Enough pages that the fixed targets exist and that the last page differs from each of them;
    // otherwise a jump to the end might be no change at all.
    ASSERT_GE(pages, 10);
    struct Step {
        const char *what;
        std::function<void()> act;
        int page;
    };
    const std::vector<Step> steps{
        {"generate", [] {}, 1},
        {"previous on the first", [&] { viewer.previousPage(); }, 1},
        {"next", [&] { viewer.nextPage(); }, 2},
        {"go to 5", [&] { viewer.goToPage(5); }, 5},
        {"previous", [&] { viewer.previousPage(); }, 4},
        {"first", [&] { viewer.firstPage(); }, 1},
        {"go beyond the end", [&] { viewer.goToPage(pages + 7); }, pages},
        {"next on the last", [&] { viewer.nextPage(); }, pages},
        {"go to 0", [&] { viewer.goToPage(0); }, 1},
        {"last", [&] { viewer.lastPage(); }, pages},
        {"go to -3", [&] { viewer.goToPage(-3); }, 1},
        {"go to 3", [&] { viewer.goToPage(3); }, 3},
    };
    // The signals expected: a page is noted only when it differs from the one before. With N pages
    // the steps give 1, 2, 5, 4, 1, N, 1, N, 1, 3, so the two moves that go nowhere must stay
    // silent.
    QList<int> announced;
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(viewer.currentPage(), step.page) << step.what;
        EXPECT_EQ(viewer.shownPage()->number, step.page) << step.what;
        // Read out as its text.
        EXPECT_EQ(viewer.accessibleDescription(), expected[size_t(step.page - 1)].join(u'\n')) << step.what;
        if (announced.isEmpty() || announced.last() != step.page)
            announced << step.page;
    }
    QList<int> heard;
    for (const auto &args : changes)
        heard << args.at(0).toInt();
    EXPECT_EQ(heard, announced);
    EXPECT_FALSE(viewer.isGenerating());
}

TEST_F(ReportViewerTest, LaysOutPagesOnlyWhenTheyAreShown)
{
    addRows(2000);
    viewer.generate();
    EXPECT_EQ(laidOut(), 1);
    EXPECT_FALSE(viewer.document()->isComplete());
    // Reaching page 4 lays out 2, 3 and 4 on the way. Going back afterwards neither discards pages
    // nor adds any.
    viewer.goToPage(4);
    EXPECT_EQ(laidOut(), 4);
    viewer.firstPage();
    EXPECT_EQ(laidOut(), 4);
    viewer.lastPage();
    EXPECT_TRUE(viewer.document()->isComplete());
    EXPECT_EQ(viewer.currentPage(), laidOut());
    EXPECT_EQ(viewer.shownPage()->lines(), expectedPages().back());
}

TEST_F(ReportViewerTest, StatusTellsWhatIsLaidOutAndWhereWeAre)
{
    addRows(150); // three pages
    QSignalSpy spy(&viewer, &ReportViewer::statusChanged);
    // Returns the texts since the previous call and empties the spy, so each check below sees just
    // the effect of the action before it.
    auto heard = [&] {
        QStringList texts;
        for (const auto &args : spy)
            texts << args.at(0).toString();
        spy.clear();
        return texts;
    };
    // The plus sign marks a total that may still grow. It goes away when the layout reaches the
    // report's end, here with page 3.
    viewer.generate();
    EXPECT_EQ(heard(), QStringList({"Gerando página 1...", "Página 1 de 1+"}));
    viewer.nextPage();
    EXPECT_EQ(heard(), QStringList({"Gerando página 2...", "Página 2 de 2+"}));
    viewer.lastPage();
    EXPECT_EQ(heard(), QStringList({"Gerando página 3...", "Página 3 de 3"}));
    viewer.firstPage();
    EXPECT_EQ(heard(), QStringList({"Página 1 de 3"}));
    EXPECT_EQ(viewer.statusText(), "Página 1 de 3");
    // Already on page 1, so nothing is emitted, not even the same text again.
    viewer.firstPage();
    EXPECT_EQ(heard(), QStringList());

    // Setting a report, even the same one, drops the pages: the status becomes empty and the
    // current page is 0 until the next generate().
    viewer.setReport(&report);
    EXPECT_EQ(heard(), QStringList({""}));
    EXPECT_EQ(viewer.currentPage(), 0);
}

TEST_F(ReportViewerTest, ASingleShortPageIsCompleteAtOnce)
{
    addRows(3);
    viewer.generate();
    EXPECT_EQ(viewer.statusText(), "Página 1 de 1");
    EXPECT_TRUE(viewer.document()->isComplete());
}

TEST_F(ReportViewerTest, ZoomModesSetTheScrollRanges)
{
    addRows(3);
    viewer.generate();
    QScrollBar *vertical = viewer.verticalScrollBar();
    QScrollBar *horizontal = viewer.horizontalScrollBar();
    // Pixels per millimetre, from 25.4 mm to the inch. The two axes are kept apart because their
    // resolutions may differ.
    const double pixelsPerMmX = viewer.logicalDpiX() / 25.4;
    const double pixelsPerMmY = viewer.logicalDpiY() / 25.4;

    // Page width, the starting zoom: the page and its margins fill the width, never more.
    EXPECT_EQ(viewer.zoom(), ReportViewer::Zoom::PageWidth);
    EXPECT_EQ(horizontal->maximum(), 0);
    EXPECT_EQ(viewer.horizontalRange(), viewer.visibleWidth());
    EXPECT_GT(vertical->maximum(), 0);
    // The ranges include a margin on both sides, so it is taken off before comparing with the 210
    // by 297 mm paper. Paper 700 pixels wide must be 990 high; one pixel is allowed for rounding.
    EXPECT_NEAR(viewer.verticalRange() - 2 * kMargin, (viewer.visibleWidth() - 2 * kMargin) * 297.0 / 210.0, 1.0);
    viewer.resize(1000, 600);
    EXPECT_EQ(horizontal->maximum(), 0);
    EXPECT_NEAR(viewer.verticalRange() - 2 * kMargin, (viewer.visibleWidth() - 2 * kMargin) * 297.0 / 210.0, 1.0);

    viewer.resize(800, 600);

    // Whole page: all of it in the window.
    viewer.setZoom(ReportViewer::Zoom::WholePage);
    EXPECT_EQ(vertical->maximum(), 0);
    EXPECT_EQ(horizontal->maximum(), 0);
    EXPECT_EQ(viewer.verticalRange(), viewer.visibleHeight());

    // Percentages: 100 is the paper's real size on the screen.
    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoom(), ReportViewer::Zoom::Percentage);
    EXPECT_NEAR(viewer.verticalRange() - 2 * kMargin, 297.0 * pixelsPerMmY, 1.0);
    EXPECT_NEAR(viewer.horizontalRange() - 2 * kMargin, 210.0 * pixelsPerMmX, 1.0);
    EXPECT_EQ(vertical->maximum(), viewer.verticalRange() - viewer.visibleHeight());
    const int atHundred = viewer.verticalRange() - 2 * kMargin;
    viewer.setZoomPercentage(200);
    // The tolerance is doubled as well, because the rounding in the measured 100 percent height is
    // multiplied by two.
    EXPECT_NEAR(viewer.verticalRange() - 2 * kMargin, 2 * atHundred, 2.0);
    EXPECT_GT(horizontal->maximum(), 0);

    // Percentages outside the limits are clamped, not refused.
    viewer.setZoomPercentage(0);
    EXPECT_EQ(viewer.zoomPercentage(), ReportViewer::kMinPercentage);
    viewer.setZoomPercentage(100000);
    EXPECT_EQ(viewer.zoomPercentage(), ReportViewer::kMaxPercentage);
}

TEST_F(ReportViewerTest, PageDownAtTheBottomShowsTheNextPageFromItsTopAndPageUpGoesBack)
{
    addRows(150);
    viewer.generate();
    viewer.setZoomPercentage(100);
    QScrollBar *bar = viewer.verticalScrollBar();
    // The page must be taller than one press can scroll, or the loop below would not pass through
    // the middle of it.
    ASSERT_GT(bar->maximum(), 10 * bar->singleStep());

    int presses = 0;
    // The cap on presses ends the loop if the page never turns; the checks after it then fail
    // instead of the test hanging.
    while (viewer.currentPage() == 1 && presses < 100) {
        pageDown(viewer);
        ++presses;
        if (viewer.currentPage() == 1 && bar->value() == bar->maximum()) {
            // The bottom: the page's lower edge, then exactly the margin.
            const int x = kMargin + 100;
            EXPECT_EQ(pixel(x, viewer.visibleHeight() - kMargin - 1), paper());
            EXPECT_EQ(pixel(x, viewer.visibleHeight() - kMargin), background());
        }
    }
    EXPECT_EQ(viewer.currentPage(), 2);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(pixel(kMargin + 100, kMargin - 1), background());
    // The division rounds up. With a maximum of 560 and 200 per press, (560 + 199) / 200 gives 3
    // presses to the bottom, and the fourth turns the page. Both pages have the same paper size,
    // so page 2's maximum serves for page 1.
    EXPECT_EQ(pixel(kMargin + 100, kMargin), paper());
    // Steps of ten lines down to the bottom, and one more to turn the page.
    EXPECT_EQ(presses, (bar->maximum() + 10 * bar->singleStep() - 1) / (10 * bar->singleStep()) + 1);

    pageUp(viewer);
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    pageUp(viewer);
    EXPECT_EQ(bar->value(), bar->maximum() - 10 * bar->singleStep());

    bar->setValue(0);
    pageUp(viewer); // the top of the first page: its bottom
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The whole page in view: its top is its bottom, so each press turns a page.
    viewer.setZoom(ReportViewer::Zoom::WholePage);
    pageDown(viewer);
    EXPECT_EQ(viewer.currentPage(), 2);
    pageUp(viewer);
    EXPECT_EQ(viewer.currentPage(), 1);
}

// Stopping a long layout, by the slot or as the window closes, leaves the pages laid out so
// far; the viewer shows the last of them and goes on from there when asked.
TEST_F(ReportViewerTest, CancelledLayoutKeepsThePagesLaidOut)
{
    addRows(2000);
    const std::vector<QStringList> expected = expectedPages();
    const std::vector<std::pair<const char *, std::function<void()>>> stops{
        {"cancelGeneration", [&] { viewer.cancelGeneration(); }},
        {"hidden", [&] { viewer.hide(); }},
    };
    for (const auto &[name, stop] : stops) {
        // Both rounds use the same viewer: generate() starts a new document at page 1, so nothing
        // of the first stop carries over into the second.
        viewer.show();
        viewer.generate();
        viewer.goToPage(3);
        // Events are looked at after the first new page: the stop lands there.
        QTimer::singleShot(0, &viewer, stop);
        viewer.lastPage();
        EXPECT_FALSE(viewer.isGenerating()) << name;
        EXPECT_FALSE(viewer.document()->isComplete()) << name;
        EXPECT_EQ(laidOut(), 4) << name;
        EXPECT_EQ(viewer.currentPage(), 4) << name;
        EXPECT_EQ(viewer.statusText(), "Página 4 de 4+") << name;

        // The interrupted layout must pick up its place in the rows: page 5 is compared with the
        // fifth page of an uninterrupted one.
        viewer.nextPage();
        EXPECT_EQ(viewer.currentPage(), 5) << name;
        EXPECT_EQ(viewer.shownPage()->lines(), expected[4]) << name;
        viewer.lastPage();
        EXPECT_EQ(viewer.currentPage(), int(expected.size())) << name;
        EXPECT_EQ(viewer.shownPage()->lines(), expected.back()) << name;
    }
}

TEST_F(ReportViewerTest, APageAskedForDuringALayoutIsWhereItEnds)
{
    addRows(2000);
    viewer.generate();
    viewer.goToPage(3);
    // The status is announced before the page is laid out, so the request for page 2 arrives while
    // lastPage() is still working and page 6 does not exist yet. The layout gives way to it, which
    // leaves five pages.
    QObject::connect(&viewer, &ReportViewer::statusChanged, [&](const QString &text) {
        if (text == "Gerando página 6...")
            viewer.goToPage(2);
    });
    viewer.lastPage();
    EXPECT_EQ(viewer.currentPage(), 2);
    EXPECT_EQ(laidOut(), 5);
    EXPECT_FALSE(viewer.isGenerating());
}

TEST_F(ReportViewerTest, ALayoutOutlivesItsDocumentAndItsViewer)
{
    addRows(2000);
    viewer.generate();
    // Runs inside lastPage(), replacing the document that call is laying out. The outer call must
    // then leave the new document alone, at its first page.
    QTimer::singleShot(0, &viewer, [&] { viewer.generate(); });
    viewer.lastPage();
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_EQ(laidOut(), 1);
    EXPECT_EQ(viewer.statusText(), "Página 1 de 1+");

    auto *doomed = new ReportViewer;
    doomed->setReport(&report);
    doomed->generate();
    const QPointer<ReportViewer> watch(doomed);
    // Deletes the viewer from within its own lastPage(). After handling events, the layout must
    // notice this and return without touching any member. The QPointer turns null by itself when
    // the object is destroyed.
    QTimer::singleShot(0, doomed, [doomed] { delete doomed; });
    doomed->lastPage();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ReportViewerTest, AFailedLayoutLeavesTheViewerReadyToTryAgain)
{
    addRows(3);
    // The dataset has no such column, so the very first page fails. Then no document is kept at
    // all, unlike a failure on a later page.
    auto &wrong = report.detail.add<DataText>("errado", "NAO_EXISTE");
    wrong.geometry = QRectF(150, 0, 10, 4);
    EXPECT_THROW(viewer.generate(), DatabaseError);
    EXPECT_EQ(viewer.currentPage(), 0);
    EXPECT_EQ(viewer.document(), nullptr);
    EXPECT_EQ(viewer.statusText(), "");
    // Without a document, navigation does nothing and painting still works.
    viewer.lastPage();
    EXPECT_EQ(viewer.currentPage(), 0);
    EXPECT_FALSE(viewer.viewport()->grab().isNull());

    // A hidden element's column is not looked up, so the same report now succeeds.
    wrong.visible = false;
    viewer.generate();
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_EQ(viewer.statusText(), "Página 1 de 1");
}

TEST_F(ReportViewerTest, AFailureInALaterPageStopsThatDocumentWhereItGot)
{
    addRows(700);
    int printed = 0;
    // Throws once only, since the counter then moves past 250. At about 65 rows to a page this
    // falls after the first pages are finished.
    report.find<DataText>("material")->onPrint = [&](Element &, const PrintContext &) {
        if (++printed == 250)
            throw Error("falhou");
    };
    viewer.generate();
    EXPECT_THROW(viewer.lastPage(), Error);
    const int got = laidOut();
    EXPECT_GE(got, 2);
    EXPECT_EQ(viewer.currentPage(), got);
    EXPECT_FALSE(viewer.isGenerating());
    // As the hook would not throw again, a layout that resumed would go beyond this page. Staying
    // at the same count shows that the failed document is closed for good.
    viewer.lastPage(); // the document ends where it failed
    EXPECT_EQ(viewer.currentPage(), got);
    viewer.previousPage();
    EXPECT_EQ(viewer.currentPage(), got - 1);

    // The hook refers to a local counter and must not outlive this test's use of it. A new
    // generate() starts over and reaches the end.
    report.find<DataText>("material")->onPrint = nullptr;
    viewer.generate();
    viewer.lastPage();
    EXPECT_TRUE(viewer.document()->isComplete());
}

// Runs `answer` on the print dialog once it is open.
void whenPrintDialogOpens(const std::function<void(QPrintDialog &)> &answer)
{
    // print() blocks in the dialog's own event loop, so the answer has to be queued before that
    // call. The timer queues itself again until the active modal widget is a print dialog; use it
    // only when one is about to open. The function is captured by copy because the caller's object
    // may be gone by then.
    QTimer::singleShot(0, qApp, [answer] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
            answer(*dialog);
        else
            whenPrintDialogOpens(answer);
    });
}

// Prints to that PDF file, the dialog's last printer.
void printTo(const QString &fileName)
{
    whenPrintDialogOpens([fileName](QPrintDialog &dialog) {
        // These are the object names inside Qt's own widget dialog, so this depends on that dialog
        // being the one shown.
        auto *printers = dialog.findChild<QComboBox *>("printers");
        printers->setCurrentIndex(printers->count() - 1);
        dialog.findChild<QLineEdit *>("filename")->setText(fileName);
        dialog.accept();
    });
}

TEST_F(ReportViewerTest, PrintingLeavesThePreviewAsItWas)
{
    addRows(700);
    const std::vector<QStringList> expected = expectedPages();
    viewer.generate();
    viewer.goToPage(3);
    viewer.setZoomPercentage(150);
    viewer.verticalScrollBar()->setValue(120);
    viewer.horizontalScrollBar()->setValue(40);
    // Created after the moves above, so it records only what printing itself would cause.
    QSignalSpy changes(&viewer, &ReportViewer::pageChanged);

    QTemporaryDir dir;
    const QString file = dir.filePath("itens.pdf");
    printTo(file);
    EXPECT_TRUE(viewer.print());
    EXPECT_GT(QFileInfo(file).size(), 0);

    EXPECT_EQ(viewer.currentPage(), 3);
    EXPECT_EQ(viewer.zoomPercentage(), 150);
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 120);
    EXPECT_EQ(viewer.horizontalScrollBar()->value(), 40);
    // Still "3+": printing went through the whole report without adding pages to the viewer's
    // document.
    EXPECT_EQ(viewer.statusText(), "Página 3 de 3+");
    EXPECT_TRUE(changes.isEmpty());
    // The pages still to come continue the report, rows and totals, as if nothing was printed.
    for (int page = 3; page <= int(expected.size()); viewer.nextPage(), ++page)
        EXPECT_EQ(viewer.shownPage()->lines(), expected[size_t(page - 1)]) << "page " << page;

    // Cancelling the dialog prints nothing and changes nothing.
    whenPrintDialogOpens([](QPrintDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(viewer.print());
    // The loop above ends with one nextPage() too many, which does nothing on the last page.
    EXPECT_EQ(viewer.currentPage(), int(expected.size()));
}

// The page centred on its background with the margin around it, text on it. With
// KORVA_SCREENSHOTS set, the widget's picture is saved there for the documentation.
TEST_F(ReportViewerTest, DrawsThePageOnItsBackground)
{
    addRows(40);
    viewer.resize(900, 700);
    viewer.generate();
    const QImage shot = viewer.viewport()->grab().toImage();
    // The first column to the right of the paper, so the paper's last pixel is at right - 1.
    const int right = viewer.visibleWidth() - kMargin; // page width: the page fills the width
    EXPECT_EQ(shot.pixel(5, 5), background());
    EXPECT_EQ(shot.pixel(kMargin - 1, kMargin + 5), background());
    EXPECT_EQ(shot.pixel(kMargin, kMargin), paper());
    EXPECT_EQ(shot.pixel(right - 1, kMargin + 5), paper());
    EXPECT_EQ(shot.pixel(right, kMargin + 5), background());
    EXPECT_EQ(shot.pixel(kMargin + 5, kMargin - 1), background());

    // The title's ink, where the layout put it: left margin and top of the printable area.
    const double scale = (viewer.visibleWidth() - 2 * kMargin) / 210.0;
    const QRect title(kMargin + int(6.35 * scale), kMargin + int(6.35 * scale), int(40 * scale), int(4 * scale));
    // Counts the dark pixels. The threshold is low because the exact number depends on the font
    // and its smoothing.
    int ink = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);

    test::saveScreenshot(viewer.grab().toImage(), QStringLiteral("report-viewer.png"));
}

} // namespace
