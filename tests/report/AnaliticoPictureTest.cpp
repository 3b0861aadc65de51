/*
 * Draws the first page of the four layouts into images and counts the pixels that differ from
 * stored pictures; one pixel beyond the tolerance fails the test. SetUp gives company 1 a logo and
 * prepares the window's filter, then primeiraPagina runs the report and draws page 0 from the same
 * layout object, not from the PDF file. A second test saves a picture of the window and checks its
 * size.
 */
#include "AnaliticoFixture.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/Element.h"
#include "platform/reporting/Page.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoLayouts.h"
#include "report/RAnaliticoCompra.h"
#include "report/RadioGroup.h"
#include "support/Screenshots.h"

#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using report::AnaliticoLayouts;

// The first page of each layout drawn at 100 dots per inch is compared with a reviewed picture
// of it. After a change meant to alter the look, run with KORVA_UPDATE_REFERENCE=1, look at the
// new pictures and commit them. The print time is hidden: it changes with every run.
constexpr double kDotsPerMm = 100 / 25.4;
constexpr int kTolerance = 40; // channel difference of antialiased edges

QString reference(const QString &name) { return QStringLiteral(KORVA_TEST_SOURCE_DIR "/reference/") + name; }

// A 48 x 24 Windows bitmap of two colours, as the suite stores logos.
QByteArray logoBitmap()
{
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 150));
    // The unnamed painter ends with this statement, so nothing is still painting on the image when
    // it is saved.
    QPainter(&image).fillRect(24, 0, 24, 24, QColor(230, 160, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class AnaliticoPictureTest : public AnaliticoTest {
protected:
    void SetUp() override
    {
        AnaliticoTest::SetUp();
        // The bitmap goes into the statement as hexadecimal digits, which SQLite reads as a blob
        // literal.
        run(QStringLiteral("update korva_fis.empresa set logotipo = X'%1' where codigo_empresa = 1")
                .arg(QString::fromLatin1(logoBitmap().toHex())));
        form = application.createForm<TF_RAnaliticoCompra>();
        form->show();
        filtrarMarco(*form);
    }

    QImage primeiraPagina(int quebra)
    {
        form->cxRGQuebra()->setItemIndex(quebra);
        // The PDF file is thrown away with its folder; the run matters here for the layout it
        // leaves behind.
        QTemporaryDir dir;
        EXPECT_TRUE(form->gerar_relatorio(TF_RAnaliticoCompra::Destination::PdfFile, dir.filePath("r.pdf")));
        reporting::Report &layout = form->layouts().layout(quebra);
        // The element stays hidden until page 0 has been fetched. It is shown again before the
        // null check, so the layout is restored on both ways out.
        layout.findElement(QStringLiteral("ppSystemVariableData"))->visible = false;
        reporting::Document doc(layout);
        const reporting::Page *page = doc.page(0);
        layout.findElement(QStringLiteral("ppSystemVariableData"))->visible = true;
        if (!page)
            return QImage();
        const QSizeF mm = layout.pageSetup.pageSize();
        // Millimetres become whole pixels: an A4 page of 210 x 297 mm gives 827 x 1169.
        QImage image(QSize(qRound(mm.width() * kDotsPerMm), qRound(mm.height() * kDotsPerMm)), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so the paper has to be painted first.
        image.fill(Qt::white);
        QPainter painter(&image);
        reporting::PageRenderer().render(painter, *page, doc.fonts(), QRectF(image.rect()));
        return image;
    }

    ui::ModuleApplication application;
    TF_RAnaliticoCompra *form = nullptr;
};

TEST_P(AnaliticoPictureTest, FirstPagesLookLikeTheirReviewedPictures)
{
    const std::pair<int, const char *> layouts[] = {{AnaliticoLayouts::Fornecedor, "report-fornecedor.png"},
                                                    {AnaliticoLayouts::Material, "report-material.png"},
                                                    {AnaliticoLayouts::FamiliaGrupo, "report-familia-grupo.png"},
                                                    {AnaliticoLayouts::Nenhum, "report-geral.png"}};
    for (const auto &[quebra, name] : layouts) {
        const QImage actual = primeiraPagina(quebra);
        ASSERT_FALSE(actual.isNull()) << name;
        saveScreenshot(actual, QString::fromUtf8(name));
        const QString file = reference(QString::fromUtf8(name));
        // This comes before the stored picture is loaded, so a picture that does not exist yet can
        // be created.
        if (qEnvironmentVariableIntValue("KORVA_UPDATE_REFERENCE") == 1) {
            QDir().mkpath(QFileInfo(file).path());
            ASSERT_TRUE(actual.save(file));
            continue;
        }
        // The loop below reads the rows as QRgb, which needs 32-bit pixels whatever format the PNG
        // loads in. A file that cannot be read stays null and stops at the next check.
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull()) << "no reference picture at " << file.toStdString();
        // The loop uses the size of the drawn image for both pictures, so unequal sizes must stop
        // the test here.
        ASSERT_EQ(actual.size(), expected.size()) << name;
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
            const auto *r = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            // The largest of the three channel differences decides, and alpha is left out.
            // Differences of 30, 0 and 41 count the pixel once; 30, 0 and 40 do not.
            for (int x = 0; x < actual.width(); ++x)
                differing += std::max({std::abs(qRed(a[x]) - qRed(r[x])), std::abs(qGreen(a[x]) - qGreen(r[x])),
                                       std::abs(qBlue(a[x]) - qBlue(r[x]))}) > kTolerance;
        }
        // A mismatch does not end the loop, so the remaining layouts are still compared.
        if (differing > 0) {
            const QString saved = QDir::temp().filePath(QString::fromUtf8(name));
            actual.save(saved);
            ADD_FAILURE() << differing << " pixels differ from " << file.toStdString() << "; see "
                          << saved.toStdString();
        }
    }
}

TEST_P(AnaliticoPictureTest, WindowScreenshot)
{
    saveScreenshot(form->grab().toImage(), QStringLiteral("report-window.png"));
    EXPECT_EQ(form->size(), QSize(578, 433));
}

// The pictures hold the user's name, which differs between engines: SQLite alone.
INSTANTIATE_TEST_SUITE_P(Engines, AnaliticoPictureTest, ::testing::Values(Engine::SQLite),
                         [](const auto &info) { return engineName(info.param); });

} // namespace
} // namespace korva::test
