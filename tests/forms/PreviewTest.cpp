/*
 * Drives a report preview window with key presses and mouse clicks and checks the page box, the
 * viewer, the zoom list and the outline list against each other. A test body does not run on its
 * own: it is queued first, then the modal showing starts, and the body is served from inside that
 * loop until Esc ends it. Errors thrown by the window's handlers do not reach the test directly;
 * they are gathered in a list that the tests look at, as refused keys are in a beep counter. The
 * outline tests swap the SQLite rows for rows in memory and lay the same report out separately
 * first, so that they know on which page each text and entry belongs.
 */
#include "forms/Preview.h"

#include "forms/NumEdit.h"
#include "forms/QueryDataset.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/ModuleApplication.h"
#include "support/MemoryDataset.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"
#include "support/Screenshots.h"
#include "support/SqliteTest.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace korva;
using korva::forms::TF_Preview;
using korva::forms::TNumEdit;
using korva::reporting::ReportViewer;

namespace {

// A report of a few pages over a SQLite table, shown through Execute; each test body runs
// inside the modal loop and the window is closed after it.
class PreviewTest : public test::SqliteTest {
protected:
    // The item table is not made here. The query meets the database when the report is generated,
    // so a test may call createItems() later, or not at all to get a generation that fails.
    void SetUp() override
    {
        // setBeep() hands back the beep that was installed before. It is kept because the setting
        // is shared by all the number boxes and outlives this test.
        previousBeep = TNumEdit::setBeep([this] { ++beeps; });
        // Handlers run inside the modal loop, where a throw could not travel up to the test. Their
        // messages are collected here, and a test that expects none checks that the list is empty.
        application.setExceptionHandler(
            [this](QObject *, const std::exception &failure) { failures.push_back(failure.what()); });
        SqliteTest::SetUp();
        query.setSql({"select * from item order by material"});
        report.setDataset(&dataset);
        report.pageHeader.height = 10;
        report.pageHeader.add<reporting::Label>("titulo", "Relação de itens").geometry = QRectF(0, 0, 100, 5);
        report.detail.height = 4;
        report.detail.add<reporting::DataText>("material", "MATERIAL").geometry = QRectF(10, 0, 60, 4);
        preview = application.createForm<TF_Preview>();
    }

    // The installed beep captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { TNumEdit::setBeep(previousBeep); }

    // Fills the table with "Item 00001", "Item 00002" and so on up to count. The five padded
    // digits make the text order of the query equal to the number order, so with 300 rows "Item
    // 00300" prints last. The recursion starts from a fixed first row, so even a count of 0
    // inserts one.
    void createItems(int count)
    {
        session->execNative(QStringLiteral("CREATE TABLE item (material TEXT)"));
        // arg() replaces the lowest numbered marker, %1, and leaves the %05d of SQLite's printf as
        // it is.
        session->execNative(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO item SELECT printf('Item %05d', i) FROM n")
                .arg(count));
    }

    // Runs body while the window is open and active, then closes it with Esc.
    void execute(const std::function<void()> &body)
    {
        bool ran = false;
        // Queued before Execute() is entered, since that call does not return while the window is
        // open; the modal loop then serves the timer. An ASSERT that fails in body leaves just
        // that lambda, so the Esc below is still sent and the loop still ends.
        QTimer::singleShot(0, preview, [&] {
            if (QTest::qWaitForWindowActive(preview))
                body();
            ran = true;
            // The key goes where a user's would, to the focused widget. The window itself is the
            // fallback when nothing has the focus, as after a body that has already closed it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview, Qt::Key_Escape);
        });
        preview->Execute(report);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(preview->isVisible());
    }

    TNumEdit *box() const { return preview->findChild<TNumEdit *>("NumEdit1"); }
    ReportViewer *viewer() const { return preview->findChild<ReportViewer *>("ppViewer1"); }
    QScrollBar *vertical() const { return viewer()->verticalScrollBar(); }
    // The scroll value at which the end of the page touches the lower edge of the view. It is
    // above zero just when the page is taller than the view, which the scrolling test requires
    // first.
    int bottom() const { return viewer()->verticalRange() - viewer()->visibleHeight(); }

    // Sends the key to whichever widget has the focus rather than to the page box, so a focus that
    // went astray shows up as a failing test. Something must have the focus when this is called.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // Walks to the entry with the keyboard. An arrow key moves by one entry and the focus then
    // returns to the page box, so every step needs its own Ctrl+Z: from the first entry to "50%",
    // at index 5, that is five rounds. The entries on the way become current too. If the entry is
    // already current, no key is sent.
    void chooseZoom(const QString &entry)
    {
        auto *zoom = preview->findChild<QComboBox *>("AdrockComboBox1");
        const int target = zoom->findText(entry);
        ASSERT_GE(target, 0);
        while (zoom->currentIndex() != target) {
            press(Qt::Key_Z, Qt::ControlModifier);
            // The two ASSERTs in the loop also keep it from running forever: with the focus
            // elsewhere the arrow would not move the list and the target would never be reached.
            ASSERT_TRUE(zoom->hasFocus());
            press(zoom->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(box()->hasFocus()) << "the zoom list gives the focus back to the page box";
        }
    }

    // Declared ahead of the query, the dataset and the report, so it is built before them and
    // destroyed after them.
    ui::ModuleApplication application;
    std::function<void()> previousBeep;
    // Counts the refused keys. A test that wants an exact number sets it to 0 just before the keys
    // it is about, as opening the window may have added some.
    int beeps = 0;
    std::vector<std::string> failures;
    db::Query query;
    // Takes a reference to the query, which therefore has to be declared above it.
    forms::QueryDataset dataset{query};
    reporting::Report report{QStringLiteral("itens")};
    // Made by the application in SetUp(). A test may put a new window in its place, so helpers
    // look the widgets up again at each call instead of keeping them.
    TF_Preview *preview = nullptr;
};

TEST_F(PreviewTest, WindowHasItsCaptionsHintsAndZoomEntries)
{
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualização"));
    const std::vector<std::pair<const char *, QString>> hints{
        {"B_Sair", "Fechar a janela"},        {"B_Imprime", "Imprimir o relatório"},
        {"SpeedButton3", "Primeira página"},  {"SpeedButton4", "Página anterior"},
        {"SpeedButton5", "Próxima página"},   {"SpeedButton6", "Última página"},
        {"NumEdit1", "Ir para a página ..."}, {"AdrockComboBox1", "Zoom"}};
    for (const auto &[name, hint] : hints) {
        auto *widget = preview->findChild<QWidget *>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->toolTip(), hint) << name;
    }
    EXPECT_EQ(preview->B_Sair()->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(preview->B_Imprime()->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(preview->findChild<QLabel *>("Label2")->text(), QStringLiteral("Paginação"));
    EXPECT_EQ(preview->findChild<QLabel *>("L_Status")->text(), QStringLiteral("..."));
    auto *zoom = preview->AdrockComboBox1();
    QStringList entries;
    for (int i = 0; i < zoom->count(); ++i)
        entries << zoom->itemText(i);
    EXPECT_EQ(entries, QStringList({"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                                    "100%", "150%"}));
    QStringList shortcuts;
    // Hidden menu items are left out. Separators stay in the list and have no shortcut, which is
    // why "N1 " and "N3 " end in a blank.
    for (QAction *item : preview->PopupMenu1()->actions())
        if (item->isVisible())
            shortcuts << item->objectName() + " " + item->shortcut().toString();
    EXPECT_EQ(shortcuts,
              QStringList({"Imprime1 Ctrl+P", "N1 ", "Irparapgina1 Ctrl+G", "Zoom1 Ctrl+Z", "N3 ", "Sair1 Esc"}));
    // The export shows only for a report that gives one.
    EXPECT_FALSE(preview->B_Exportar()->isVisibleTo(preview));
}

// The zoom box shows its longest entry whole in the font it is drawn with.
TEST_F(PreviewTest, TheZoomBoxShowsItsEntriesWhole)
{
    QComboBox *zoom = preview->AdrockComboBox1();
    QStyleOptionComboBox option;
    // initFrom() fills in what all widgets share, such as the rectangle and the state. The frame
    // belongs to combo boxes and is set by hand; the style then gives the text field that is left
    // beside the arrow.
    option.initFrom(zoom);
    option.frame = true;
    const QRect field = zoom->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, zoom);
    for (int i = 0; i < zoom->count(); ++i)
        EXPECT_LE(zoom->fontMetrics().horizontalAdvance(zoom->itemText(i)), field.width())
            << zoom->itemText(i).toStdString();
    EXPECT_GE(zoom->width(), 124);
}

// Restored from maximized, the window has most of the screen the first time, then the size the
// user last gave one.
TEST_F(PreviewTest, RestoredTheWindowTakesMostOfTheScreenThenTheLastSizeGiven)
{
    // No item table is made in this test. The window opens all the same, and the failed generation
    // is of no interest here.
    const QSize screen = preview->screen()->availableSize();
    execute([&] {
        preview->showNormal();
        // The product is taken before the integer division, so a screen 800 wide asks for 800 * 3
        // / 5 = 480 at least.
        EXPECT_GE(preview->width(), screen.width() * 3 / 5);
        EXPECT_GE(preview->height(), screen.height() * 3 / 5);
        preview->resize(700, 500);
        // Lets the pending resize be handled while the window is still open, before the closing
        // that follows the body.
        QApplication::processEvents();
    });
    preview->deleteLater();
    QApplication::processEvents();
    // A new window object has to come up in the size given to the old one, so the size must be
    // remembered outside the window.
    preview = application.createForm<TF_Preview>();
    execute([&] {
        preview->showNormal();
        QApplication::processEvents();
        EXPECT_EQ(preview->size(), QSize(700, 500));
    });
}

TEST_F(PreviewTest, OpeningGeneratesOnceAndTypedPageIsShownOnEnter)
{
    createItems(300);
    execute([&] {
        ASSERT_TRUE(box()->hasFocus());
        ASSERT_TRUE(preview->Executed());
        // Kept for its address: a second generation would give the viewer another document, and
        // the comparison below would fail.
        const auto *document = viewer()->document();
        EXPECT_EQ(viewer()->currentPage(), 1);
        EXPECT_FALSE(preview->findChild<QLabel *>("L_Status")->text().isEmpty());

        // Leaves the page box and comes back to it. Entering the box starts the generation while
        // Executed() is false, so this checks that it does nothing once the report is there.
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(box()->hasFocus());
        EXPECT_EQ(viewer()->document(), document) << "coming back to the page box does not generate again";

        box()->selectAll();
        // From here on the digit is accepted silently and Return gives the single beep, although
        // it also shows the typed page.
        beeps = 0;
        QTest::keyClicks(box(), QStringLiteral("3"));
        press(Qt::Key_Return);
        EXPECT_EQ(viewer()->currentPage(), 3);
        EXPECT_EQ(beeps, 1) << "the Enter character itself is refused";
        EXPECT_TRUE(failures.empty());
    });
}

TEST_F(PreviewTest, NewShowingGeneratesAgainFromTheFirstZoomEntry)
{
    createItems(300);
    execute([&] {
        // Leaves the window on another zoom and on the last page, so that the second showing has
        // both to reset.
        chooseZoom(QStringLiteral("50%"));
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_GT(viewer()->currentPage(), 1);
    });
    execute([&] {
        EXPECT_TRUE(preview->Executed());
        EXPECT_EQ(viewer()->currentPage(), 1);
        EXPECT_EQ(preview->AdrockComboBox1()->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(viewer()->zoom(), ReportViewer::Zoom::PageWidth) << "the viewer too, not only the list";
    });
    EXPECT_TRUE(failures.empty());
}

TEST_F(PreviewTest, APastedPageNumberWithDecimalsIsRefusedNotRounded)
{
    createItems(300);
    execute([&] {
        // Rounding "3,7" would give page 4 and cutting it page 3; neither may happen. The text is
        // refused whole, so the box keeps its "1" even though all of it was selected for
        // replacement.
        for (const char *pasted : {"3,7", "2.5", "abc"}) {
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            box()->selectAll();
            press(Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box()->text(), QStringLiteral("1")) << pasted;
            press(Qt::Key_Return);
            EXPECT_EQ(viewer()->currentPage(), 1) << pasted;
        }
        // Shows that pasting works at all; without it the loop above would also pass if Ctrl+V did
        // nothing.
        QApplication::clipboard()->setText(QStringLiteral("3"));
        box()->selectAll();
        press(Qt::Key_V, Qt::ControlModifier);
        press(Qt::Key_Return);
        EXPECT_EQ(viewer()->currentPage(), 3) << "a whole page number pastes";
    });
    EXPECT_TRUE(failures.empty());
}

TEST_F(PreviewTest, PageButtonsKeepTheFocusInThePageBox)
{
    createItems(300);
    execute([&] {
        // Starting from page 1: next to 2, next to 3, back to 2, first to 1. The focus is checked
        // after each click because the page keys are typed into the page box.
        const std::vector<std::pair<const char *, int>> clicks{
            {"SpeedButton5", 2}, {"SpeedButton5", 3}, {"SpeedButton4", 2}, {"SpeedButton3", 1}};
        for (const auto &[name, page] : clicks) {
            QTest::mouseClick(preview->findChild<QToolButton *>(name), Qt::LeftButton);
            EXPECT_TRUE(box()->hasFocus()) << name;
            EXPECT_EQ(viewer()->currentPage(), page) << name;
            EXPECT_EQ(box()->Value(), page) << name;
        }
        // The number of the last page depends on the layout, so it is just required to lie beyond
        // page 3 and to agree with the box.
        QTest::mouseClick(preview->findChild<QToolButton *>("SpeedButton6"), Qt::LeftButton);
        EXPECT_GT(viewer()->currentPage(), 3);
        EXPECT_EQ(box()->Value(), viewer()->currentPage());
    });
}

TEST_F(PreviewTest, PageKeysScrollAndTurnPagesAtTheEnds)
{
    createItems(300);
    execute([&] {
        chooseZoom(QStringLiteral("150%"));
        // The page must be taller than the view, otherwise the first Page Down would have nothing
        // to scroll and the steps below would not be tested.
        ASSERT_GT(bottom(), 0);
        press(Qt::Key_PageDown);
        // Page Down moves by ten single steps and not by the visible height. The page turns when
        // the key is pressed with the view already at the bottom, as the next presses show.
        EXPECT_EQ(vertical()->value(), 10 * vertical()->singleStep());
        EXPECT_EQ(viewer()->currentPage(), 1);
        press(Qt::Key_End);
        EXPECT_EQ(vertical()->value(), bottom());
        press(Qt::Key_PageDown);
        EXPECT_EQ(viewer()->currentPage(), 2);
        EXPECT_EQ(vertical()->value(), 0) << "the next page from its top";
        press(Qt::Key_PageUp);
        EXPECT_EQ(viewer()->currentPage(), 1);
        EXPECT_EQ(vertical()->value(), bottom()) << "the previous page from its bottom";
        press(Qt::Key_Home);
        EXPECT_EQ(vertical()->value(), 0);
        // There is no page before the first one, so the key wraps to the bottom of the same page
        // instead of doing nothing.
        press(Qt::Key_PageUp);
        EXPECT_EQ(viewer()->currentPage(), 1);
        EXPECT_EQ(vertical()->value(), bottom()) << "the first page scrolls to its own bottom";
        press(Qt::Key_Up);
        EXPECT_EQ(vertical()->value(), bottom() - vertical()->singleStep());
        press(Qt::Key_Down);
        EXPECT_EQ(vertical()->value(), bottom());

        press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(viewer()->currentPage(), 1) << "Ctrl+Shift is not Ctrl alone";
        press(Qt::Key_End, Qt::ControlModifier);
        // Taken from the viewer after Ctrl+End has brought it to the end; the later check uses it
        // to show that Ctrl+Shift+Home does not change the page.
        const int last = viewer()->currentPage();
        EXPECT_GT(last, 2);
        EXPECT_EQ(box()->Value(), last);
        press(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(viewer()->currentPage(), last);
        EXPECT_EQ(vertical()->value(), 0);
        press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer()->currentPage(), 1);
    });
}

TEST_F(PreviewTest, ZoomEntriesSetTheViewerAndTamanhoNormalIsOneHundredPercent)
{
    createItems(100);
    execute([&] {
        chooseZoom(QStringLiteral("Página Inteira"));
        EXPECT_EQ(viewer()->zoom(), ReportViewer::Zoom::WholePage);
        chooseZoom(QStringLiteral("Tamanho Normal"));
        EXPECT_EQ(viewer()->zoom(), ReportViewer::Zoom::Percentage);
        EXPECT_EQ(viewer()->zoomPercentage(), 100);
        // The height range at normal size. The zoom goes to 25% in between, so finding the same
        // range again at "100%" proves that the two entries give one size and that nothing was
        // just left over.
        const int normalRange = viewer()->verticalRange();
        chooseZoom(QStringLiteral("25%"));
        EXPECT_EQ(viewer()->zoomPercentage(), 25);
        chooseZoom(QStringLiteral("100%"));
        EXPECT_EQ(viewer()->zoomPercentage(), 100);
        EXPECT_EQ(viewer()->verticalRange(), normalRange);
        chooseZoom(QStringLiteral("Largura da Página"));
        EXPECT_EQ(viewer()->zoom(), ReportViewer::Zoom::PageWidth);
    });
}

TEST_F(PreviewTest, PageNumberBeyondThirtyTwoBitsReachesTheHandlerAndThePageStays)
{
    createItems(300);
    execute([&] {
        press(Qt::Key_Return); // nothing typed: stays on page 1
        // setText() puts the text in directly instead of typing it, so the test does not depend on
        // which keys the box accepts.
        box()->setText(QStringLiteral("2"));
        press(Qt::Key_Return);
        ASSERT_EQ(viewer()->currentPage(), 2);
        // One more than the largest signed 32-bit number, 2147483647. It raises an error that
        // reaches the exception handler once, and the viewer keeps page 2.
        box()->setText(QStringLiteral("2147483648"));
        press(Qt::Key_Return);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(viewer()->currentPage(), 2);
        box()->setText(QStringLiteral("2147483647"));
        press(Qt::Key_Return);
        EXPECT_EQ(failures.size(), 1u) << "the largest 32-bit number is a page number";
        // A number that fits but lies far past the end of the report is no error: the viewer moves
        // on to a later page.
        EXPECT_GT(viewer()->currentPage(), 2);
    });
}

TEST_F(PreviewTest, FailedGenerationIsTriedAgainOnTheNextEnter)
{
    // createItems() has not been called, so the generation that runs on opening fails on the
    // missing table. The window stays open with Executed() false.
    execute([&] {
        EXPECT_EQ(failures.size(), 1u) << "the item table is missing";
        EXPECT_FALSE(preview->Executed());
        createItems(10);
        // Leaving the page box and entering it again is what starts the new attempt, now that the
        // table exists.
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(preview->Executed());
        EXPECT_EQ(viewer()->currentPage(), 1);
    });
}

TEST_F(PreviewTest, ImprimeAndCtrlPPrintEveryPageAndLeaveThePageAndTheZoom)
{
    createItems(300);
    QTemporaryDir dir;
    struct Case {
        const char *file;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"botao.pdf", [this] { QTest::mouseClick(preview->findChild<QToolButton *>("B_Imprime"), Qt::LeftButton); }},
        {"ctrl-p.pdf",
         [this] {
             // A dialog that has just closed may leave the window inactive offscreen.
             QApplication::setActiveWindow(preview);
             // press() sends the key to the focused widget, so the box must have the focus again
             // after the dialog of the case before.
             box()->setFocus();
             press(Qt::Key_P, Qt::ControlModifier);
         }},
    };
    execute([&] {
        // Page 2 at 150% differs from what a fresh showing has, so a print that reset either of
        // them would be noticed.
        chooseZoom(QStringLiteral("150%"));
        box()->selectAll();
        QTest::keyClicks(box(), QStringLiteral("2"));
        press(Qt::Key_Return);
        const int page = viewer()->currentPage();
        ASSERT_EQ(page, 2);
        auto *zoom = preview->findChild<QComboBox *>("AdrockComboBox1");
        // Counts the pages on a document of its own, since the viewer's document holds just the
        // pages it has laid out so far.
        const int pages = [&] {
            reporting::Document counted(report);
            counted.generateAll();
            return counted.pageCount();
        }();
        for (const Case &c : cases) {
            // Has to exist before the press: the print dialog is answered while the press is still
            // being served, and the file can be read as soon as it returns.
            test::PrintAnswer answer(dir.filePath(QString::fromUtf8(c.file)));
            c.press();
            EXPECT_TRUE(answer.dialogShown()) << c.file;
            const QStringList printed = test::pdfPageTexts(dir.filePath(QString::fromUtf8(c.file)));
            EXPECT_EQ(printed.size(), pages) << c.file;
            for (const QString &text : printed)
                EXPECT_TRUE(text.contains(QString::fromUtf8("Relação de itens"))) << c.file;
            // last() needs a list with something in it; an empty one has already failed the size
            // check above.
            if (!printed.isEmpty()) {
                // The query sorts by material, so the three hundredth item stands on the last page
                // just when the whole report was printed.
                EXPECT_TRUE(printed.last().contains(QStringLiteral("Item 00300"))) << c.file;
            }
            EXPECT_EQ(viewer()->currentPage(), page) << c.file;
            EXPECT_EQ(zoom->currentText(), QStringLiteral("150%")) << c.file;
            EXPECT_EQ(viewer()->zoom(), ReportViewer::Zoom::Percentage) << c.file;
        }
    });
    EXPECT_TRUE(failures.empty());
}

// Suppliers with notes, each supplier's name in its group's header: the suppliers and, beneath
// them, their notes ask for outline entries. Forty suppliers of 60 items in notes of 15, some
// forty pages.
class PreviewOutlineTest : public PreviewTest {
protected:
    // Builds on the page header and detail of the base SetUp() and replaces its dataset. The
    // window has not been shown yet, so it first generates with the groups in place.
    void SetUp() override
    {
        PreviewTest::SetUp();
        // Notes are numbered s * 10 + i / 15 in whole numbers, which gives four notes of 15 items.
        // For supplier 17 and item 30 this is 170 + 2 = 172, so note 172 starts with "Item 17.30".
        // Rows come sorted by supplier and note, so the groups stay together.
        for (int s = 1; s <= 40; ++s)
            for (int i = 0; i < 60; ++i)
                rows.rows.push_back({QStringLiteral("Fornecedor %1").arg(s, 2, 10, QLatin1Char('0')),
                                     qlonglong(s * 10 + i / 15), QStringLiteral("Item %1.%2").arg(s).arg(i)});
        report.setDataset(&rows);
        // Added before the note group, so suppliers are the outer level and notes appear beneath
        // them in the outline.
        reporting::Group &supplier = report.addGroup("grupoFornecedor", "FORNECEDOR");
        supplier.outlineFields = {"FORNECEDOR"};
        supplier.header.height = 5;
        supplier.header.add<reporting::DataText>("fornecedor", "FORNECEDOR").geometry = QRectF(0, 0, 60, 4);
        report.addGroup("grupoNota", "NOTA").outlineFields = {"NOTA"};

        // Where each supplier's header and each note's first item print first.
        reporting::Document document(report);
        document.generateAll();
        pages = document.pageCount();
        // Goes from the last page back to the first, so that a text found on several pages ends up
        // with its earliest one. Pages count from 1 here, as in the viewer, while document.page()
        // counts from 0.
        for (int page = document.pageCount(); page >= 1; --page)
            for (const QString &line : document.page(page - 1)->lines())
                firstPage[line] = page;
        for (int page = 1; page <= document.pageCount(); ++page)
            for (const reporting::Page::OutlineEntry &e : document.page(page - 1)->outline)
                outline.push_back({page, QString(2 * e.level, u' ') + e.title});
    }

    QTreeWidget *list() const { return preview->findChild<QWidget *>("OutlineView")->findChild<QTreeWidget *>(); }
    // Every entry of the list in order, a line each, indented two blanks a level.
    std::string listed() const
    {
        QStringList lines;
        // Calls itself for the children right after writing their parent, which gives the same
        // order as the document's own entries: a supplier, its notes indented by two blanks, then
        // the next supplier.
        std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *parent, int depth) {
            for (int i = 0; i < parent->childCount(); ++i) {
                lines << QString(2 * depth, u' ') + parent->child(i)->text(0);
                add(parent->child(i), depth + 1);
            }
        };
        add(list()->invisibleRootItem(), 0);
        return lines.join(u'\n').toStdString();
    }
    // The document's entries on the pages up to that one, as listed() gives them.
    std::string outlineUpTo(int lastPage) const
    {
        QStringList lines;
        for (const auto &[page, line] : outline)
            if (page <= lastPage)
                lines << line;
        return lines.join(u'\n').toStdString();
    }
    // The entry with that title, scrolled into view.
    QTreeWidgetItem *entry(const QString &title) const
    {
        // Exact matching keeps "12" from finding "120". No entry, or more than one with that
        // title, gives null, which callers have to check.
        const QList<QTreeWidgetItem *> found = list()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.size() != 1)
            return nullptr;
        // An entry outside the visible part of the list has no place that could be clicked.
        list()->scrollToItem(found.first());
        return found.first();
    }
    void click(QTreeWidgetItem *item)
    {
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list itself. The item must be in view, which entry() sees to.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }

    test::MemoryDataset rows{{"FORNECEDOR", "NOTA", "MATERIAL"}};
    int pages = 0;
    QHash<QString, int> firstPage;                // by text
    std::vector<std::pair<int, QString>> outline; // the document's entries and their pages, as listed() gives them
};

TEST_F(PreviewOutlineTest, AClickOnAnEntryShowsThePageWhereItsGroupStarts)
{
    execute([&] {
        ASSERT_NE(list(), nullptr);
        EXPECT_TRUE(list()->isVisible());
        int onPageOne = 0;
        // Adds 1 for each supplier whose first page is 1. The list is filled as pages are laid
        // out, and opening the window lays out the first page.
        for (int s = 1; s <= 40; ++s)
            onPageOne += firstPage.value(QStringLiteral("Fornecedor %1").arg(s, 2, 10, QLatin1Char('0'))) == 1;
        EXPECT_EQ(list()->topLevelItemCount(), onPageOne) << "the suppliers of page 1, before the rest is laid out";
        press(Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(list()->topLevelItemCount(), 40);
        // Supplier numbers start at 1 and list positions at 0: position 16 is "Fornecedor 17" with
        // the notes 170 171 172 173.
        for (int s = 0; s < 40; ++s) {
            QTreeWidgetItem *supplier = list()->topLevelItem(s);
            EXPECT_EQ(supplier->text(0), QStringLiteral("Fornecedor %1").arg(s + 1, 2, 10, QLatin1Char('0')));
            QStringList notes;
            for (int n = 0; n < supplier->childCount(); ++n)
                notes << supplier->child(n)->text(0);
            EXPECT_EQ(notes.join(u' ').toStdString(), QStringLiteral("%1 %2 %3 %4")
                                                          .arg((s + 1) * 10)
                                                          .arg((s + 1) * 10 + 1)
                                                          .arg((s + 1) * 10 + 2)
                                                          .arg((s + 1) * 10 + 3)
                                                          .toStdString());
        }

        // Notes print no header of their own, so the first item tells where one starts: "403" is
        // supplier 40, note 3, whose first item is 3 * 15 = 45. The order jumps back and forth
        // through the report, on both outline levels.
        const struct {
            const char *title;
            QString startsWith; // the text that prints first where the group starts
        } clicks[] = {{"Fornecedor 17", "Fornecedor 17"}, {"172", "Item 17.30"},
                      {"Fornecedor 01", "Fornecedor 01"}, {"403", "Item 40.45"},
                      {"Fornecedor 40", "Fornecedor 40"}, {"12", "Item 1.30"}};
        for (const auto &c : clicks) {
            QTreeWidgetItem *item = entry(QString::fromUtf8(c.title));
            ASSERT_NE(item, nullptr) << c.title;
            click(item);
            const int page = firstPage.value(c.startsWith);
            // value() returns 0 for a text that was never printed, and no page has that number.
            ASSERT_GT(page, 0) << c.title;
            EXPECT_EQ(viewer()->currentPage(), page) << c.title;
            EXPECT_EQ(box()->Value(), page) << c.title;
            EXPECT_TRUE(box()->hasFocus()) << c.title << ": the page keys keep working";
        }
        EXPECT_TRUE(failures.empty());
    });
}

// The viewer lays the pages out toward the last one and looks at the window's events after
// the first new page: a click there on an entry of a page laid out ends the layout on it.
TEST_F(PreviewOutlineTest, AClickWhileThePagesAreLaidOutGoesToTheClickedEntry)
{
    execute([&] {
        // Asking for page 6 lays the report out exactly that far, which gives the count below a
        // known start.
        box()->selectAll();
        QTest::keyClicks(box(), QStringLiteral("6"));
        press(Qt::Key_Return);
        ASSERT_EQ(viewer()->document()->pageCount(), 6);
        const QString title = QStringLiteral("Fornecedor 05");
        const int page = firstPage.value(title);
        // The entry must already be in the list, so its page lies before 6, and it must differ
        // from page 1 and from the current page for the click to show an effect.
        ASSERT_GT(page, 1);
        ASSERT_LT(page, 6);
        int laidOutAtClick = 0;
        // Queued before the button is pressed, so it is served when the viewer first looks at
        // events during the layout. By then one page has been added to the six, hence the 7
        // expected below.
        QTimer::singleShot(0, preview, [&] {
            laidOutAtClick = viewer()->document()->pageCount();
            EXPECT_TRUE(viewer()->isGenerating());
            if (QTreeWidgetItem *item = entry(title))
                click(item);
        });
        // Returns after the layout has ended, so the checks that follow see the final state.
        QTest::mouseClick(preview->findChild<QToolButton *>("SpeedButton6"), Qt::LeftButton);
        EXPECT_EQ(laidOutAtClick, 7);
        EXPECT_FALSE(viewer()->isGenerating());
        EXPECT_EQ(viewer()->currentPage(), page);
        EXPECT_EQ(box()->Value(), page);
        EXPECT_LT(viewer()->document()->pageCount(), pages) << "the layout stopped at the click";
        EXPECT_TRUE(failures.empty());
    });
}

// The same report shown again in the same window fills the list again from page 1, each entry
// once: after a layout to the last page, and after Esc closed the window while the pages
// toward the last one were laid out.
TEST_F(PreviewOutlineTest, ShownAgainTheListFillsAgainWithEachEntryOnce)
{
    // Page 1 must give some entries, and fewer than the whole report, or the comparisons below
    // could not tell a refilled list from an old one.
    ASSERT_FALSE(outlineUpTo(1).empty());
    ASSERT_NE(outlineUpTo(1), outlineUpTo(pages));
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc during the layout" : "laid out to the last page");
        execute([&] {
            // Queued before Ctrl+End so that Esc arrives while the pages are being laid out, not
            // afterwards.
            if (escape)
                QTimer::singleShot(0, preview, [&] {
                    EXPECT_TRUE(viewer()->isGenerating());
                    press(Qt::Key_Escape);
                });
            press(Qt::Key_End, Qt::ControlModifier);
            if (escape) {
                EXPECT_FALSE(preview->isVisible());
                EXPECT_LT(viewer()->document()->pageCount(), pages) << "Esc stopped the layout";
            }
            // The viewer's own page count is used, so the check holds both for the whole report
            // and for a layout cut short by Esc.
            EXPECT_EQ(listed(), outlineUpTo(viewer()->document()->pageCount()));
        });
        execute([&] {
            // Entries left over from the showing before would appear here in addition to those of
            // page 1.
            EXPECT_EQ(listed(), outlineUpTo(1));
            press(Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(listed(), outlineUpTo(pages));
        });
    }
    EXPECT_TRUE(failures.empty());
}

// A report whose groups ask for no entries (the ungrouped layouts) never shows the list, also
// in a window that showed one for another report before.
TEST_F(PreviewOutlineTest, TheListIsHiddenForAReportWithoutEntries)
{
    execute([&] { EXPECT_TRUE(list()->isVisible()); });
    // The groups stay and go on printing their headers; they just no longer ask for outline
    // entries.
    for (const auto &group : report.groups())
        group->outlineFields.clear();
    execute([&] {
        EXPECT_FALSE(list()->isVisible());
        press(Qt::Key_End, Qt::ControlModifier);
        // Confirms that the layout really went through the report, so the empty list is not the
        // result of a single page.
        EXPECT_GT(viewer()->currentPage(), 30);
        EXPECT_FALSE(list()->isVisible());
        EXPECT_EQ(list()->topLevelItemCount(), 0);
    });
}

TEST_F(PreviewTest, ScreenshotOfAShownPage)
{
    createItems(100);
    execute([&] {
        preview->resize(1000, 700);
        // Gives the resized window time to repaint before it is captured. The picture is not
        // compared with anything; the test asks that one could be taken and saved.
        QTest::qWait(50);
        const QImage shot = preview->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        test::saveScreenshot(shot, QStringLiteral("preview.png"));
    });
}

} // namespace
