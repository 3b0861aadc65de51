/*
 * Draws one small report to an image and compares it pixel by pixel with a stored reference
 * picture, so that a change in layout, fonts, rules or picture scaling shows up as a failure. The
 * fixture fills the report's bands from a dataset in memory; render() then lets a Document lay out
 * the first page and a PageRenderer paint it. The test either stores that image as the new
 * reference or counts the pixels that stray too far from the old one. On a mismatch it leaves the
 * drawn page and a map of the differing pixels in the temporary folder.
 */
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/reporting/Picture.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"
#include "support/MemoryDataset.h"
#include "support/ReportLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace korva;
using namespace korva::reporting;

namespace {

// The page drawn at 150 dots per inch is compared with a reviewed picture of it. After a
// change that is meant to alter the look, run with KORVA_UPDATE_REFERENCE=1, look at the new
// picture and commit it.
const QString kReference = QStringLiteral(KORVA_TEST_SOURCE_DIR "/reference/page_look.png");
// Page sizes are in millimetres, so this converts them to pixels: about 5.9 per mm, which makes a
// 148 mm side 874 pixels after rounding. Changing it changes the image size, and the stored
// reference no longer matches.
constexpr double kDotsPerMm = 150 / 25.4;
// Channel difference a pixel may show (antialiasing of edges); more than that is a change.
constexpr int kTolerance = 40;

using test::font;

// Four quarters of different colours, so that a picture that is cut, flipped or not stretched
// to its frame shows.
QImage quarters()
{
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 10, QColor(200, 30, 30));
    p.fillRect(20, 0, 20, 10, QColor(30, 160, 60));
    p.fillRect(0, 10, 20, 10, QColor(40, 70, 200));
    p.fillRect(20, 10, 20, 10, QColor(240, 200, 40));
    return image;
}

// A small report on an A6 landscape page: header with a stretched picture, a bold title, rules
// of two weights and a label on a filled background; items with right-aligned amounts in
// several fonts, one cut to its column; a total in parentheses; the page number.
class PageLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report.setDataset(&items);
        report.pageSetup = PageSetup{QSizeF(105, 148), PageSetup::Orientation::Landscape, QMarginsF(8, 8, 8, 8)};
        // Read after pageSetup is assigned, because the right-aligned header and footer items are
        // placed back from this width.
        const double width = report.pageSetup.printable().width();

        Band &header = report.pageHeader;
        header.height = 26;
        auto &logo = header.add<Picture>("logo");
        // The frame is 3:1 while the image is 2:1, so a renderer that kept the proportions would
        // leave part of the frame empty and fail the comparison.
        logo.geometry = QRectF(0, 0, 36, 12);
        logo.image = quarters();
        auto &title = header.add<Label>("titulo", "Relatório de Entradas");
        title.geometry = QRectF(width - 120, 1, 120, 8);
        title.font = font("Arial", 16, true);
        title.alignment = Qt::AlignRight;
        auto &top = header.add<Line>("linha1");
        top.geometry = QRectF(0, 14, width, 0);
        auto &period = header.add<Label>("periodo", "Período:");
        period.geometry = QRectF(0, 16, 20, 4);
        period.font = font("Arial", 8, false, true);
        auto &dates = header.add<Label>("datas", "01/01/2024 a 31/12/2024");
        dates.geometry = QRectF(20, 16, 60, 4);
        dates.font = font("Liberation Serif", 9, false, false, QColor(20, 60, 140));
        auto &code = header.add<Label>("codigo", "SUP050");
        code.geometry = QRectF(width - 22, 16, 22, 4.5);
        code.font = font("Arial", 8, true);
        code.alignment = Qt::AlignHCenter;
        code.background = QColor(192, 192, 192);
        auto &bottom = header.add<Line>("linha2");
        bottom.geometry = QRectF(0, 22, width, 0);
        bottom.weightPoints = 1.5;

        Band &detail = report.detail;
        detail.height = 4;
        auto &material = detail.add<DataText>("material", "MATERIAL");
        material.geometry = QRectF(0, 0, 70, 4);
        material.font = font("Arial", 7);
        auto &unit = detail.add<DataText>("unidade", "UNIDADE");
        unit.geometry = QRectF(72, 0, 10, 4);
        unit.font = font("Arial", 7, false, true);
        auto &total = detail.add<DataText>("total", "TOTAL");
        // Ends at 124 mm, as do the rule and the sum in the summary band, so the total stands
        // under the amounts it adds up.
        total.geometry = QRectF(84, 0, 40, 4);
        total.font = font("Arial", 7);
        total.alignment = Qt::AlignRight;
        total.displayFormat = "#,0.00;-#,0.00";
        auto &separator = detail.add<Line>("separador");
        // As tall as the detail band, so that the pieces drawn for successive rows meet in one
        // line. A vertical rule has its length in the height and a width of zero.
        separator.geometry = QRectF(126, 0, 0, 4);
        separator.vertical = true;
        separator.weightPoints = 0.5;

        Band &summary = report.summary;
        summary.height = 6;
        auto &rule = summary.add<Line>("linha3");
        rule.geometry = QRectF(84, 0.5, 40, 0);
        auto &sum = summary.add<Sum>("soma", "TOTAL");
        sum.geometry = QRectF(84, 1.2, 40, 4);
        sum.font = font("Arial", 8, true);
        sum.alignment = Qt::AlignRight;
        // The part after the semicolon formats negative values. The rows add up to -101234.24, so
        // the sum takes that branch and is drawn in parentheses, while the detail amounts show a
        // minus sign.
        sum.displayFormat = "#,0.00;(#,0.00)";

        report.pageFooter.height = 5;
        auto &page = report.pageFooter.add<SystemVariable>("pagina", SystemVariable::Variable::PageNumber);
        page.geometry = QRectF(width - 20, 0, 20, 4);
        page.font = font("Arial", 8);
        page.alignment = Qt::AlignRight;
    }

    QImage render()
    {
        Document doc(report);
        // The page and its fonts are borrowed from doc, which therefore has to live until the
        // painting is done.
        const Page *page = doc.page(0);
        QImage image(QSize(qRound(page->size.width() * kDotsPerMm), qRound(page->size.height() * kDotsPerMm)),
                     QImage::Format_ARGB32);
        // A new QImage has undefined contents; without the fill, the areas the report leaves bare
        // would differ from run to run.
        image.fill(Qt::white);
        QPainter painter(&image);
        PageRenderer().render(painter, *page, doc.fonts(), QRectF(image.rect()));
        return image;
    }

    // Declared before the report, which is given its address: members are destroyed in reverse
    // order, so the dataset outlives the report. The amounts cover positive and negative values,
    // and the last description is too long for its 70 mm column.
    test::MemoryDataset items{{"MATERIAL", "UNIDADE", "TOTAL"},
                              {{"Parafuso sextavado aço inox ½\"", "UN", 1234.5},
                               {"Conexão de cobre — importada", "KG", -2474.0},
                               {"Arruela lisa", "PÇ", 5.25},
                               {"Descrição longa que não cabe na coluna do material e é cortada", "M", -99999.99}}};
    Report report{QStringLiteral("entradas")};
};

TEST_F(PageLookTest, APageLooksLikeItsReviewedPicture)
{
    const QImage actual = render();
    // An unset variable reads as 0, so an ordinary run goes on to compare.
    if (qEnvironmentVariableIntValue("KORVA_UPDATE_REFERENCE") == 1) {
        QDir().mkpath(QFileInfo(kReference).path());
        ASSERT_TRUE(actual.save(kReference));
        // Ends the test here as skipped, so a run that has just written the reference does not
        // count as a passed comparison.
        GTEST_SKIP() << "reference written to " << kReference.toStdString() << ": review it before committing";
    }
    // Both images need 32-bit pixels for the QRgb casts below. A file that cannot be loaded gives
    // a null image, which stays null through the conversion and is caught by the next check.
    const QImage reference = QImage(kReference).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull()) << "no reference picture at " << kReference.toStdString();
    // The loops index the reference with the drawn image's coordinates, so unequal sizes have to
    // stop the test here.
    ASSERT_EQ(actual.size(), reference.size());

    QImage difference(actual.size(), QImage::Format_ARGB32);
    difference.fill(Qt::white);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // The largest of the three channel differences decides. Against (200, 30, 30), a pixel
            // of (170, 30, 75) differs by 30, 0 and 45, so it counts; a difference of exactly 40
            // still passes.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(r[x])), std::abs(qGreen(a[x]) - qGreen(r[x])),
                                    std::abs(qBlue(a[x]) - qBlue(r[x]))});
            if (d > kTolerance) {
                ++differing;
                difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // One pixel over the tolerance is enough to fail; there is no allowance for a few strays.
    if (differing > 0) {
        const QString stem = QDir::temp().filePath(QStringLiteral("page_look"));
        actual.save(stem + QStringLiteral("-actual.png"));
        difference.save(stem + QStringLiteral("-difference.png"));
        ADD_FAILURE() << differing << " pixels differ from " << kReference.toStdString() << "; see "
                      << stem.toStdString() << "-actual.png and -difference.png";
    }
}

} // namespace
