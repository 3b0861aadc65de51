#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Picture.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"
#include "support/SqliteTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva;
using namespace korva::reporting;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Output of a poppler tool; the test fails when it cannot run.
QString poppler(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Items with Portuguese texts, the euro sign and a negative total, under a header with a
// logo; amounts right-aligned in a cell ending 150 mm from the printable area's left.
class PdfWriterTest : public test::SqliteTest {
protected:
    static constexpr double kAmountRight = 150;

    void SetUp() override
    {
        SqliteTest::SetUp();
        session->execNative(QStringLiteral(
            "CREATE TABLE item (material TEXT, total REAL);"
            "INSERT INTO item VALUES ('Descrição: peça de aço ½\"', 1234.5), ('Conexão € importada', -2474),"
            " ('Arruela', 5);"));
        query.setSql({"select * from item order by rowid"});
        report.setDataset(&query);
        report.pageSetup = PageSetup::a4Portrait();

        report.pageHeader.height = 20;
        auto &title = report.pageHeader.add<Label>("titulo", "Relação de itens — Emissão");
        title.geometry = QRectF(40, 0, 100, 8);
        title.font.pointSize = 14;
        title.font.bold = true;
        auto &logo = report.pageHeader.add<Picture>("logo");
        logo.geometry = QRectF(0, 0, 30, 12);
        logo.image = QImage(40, 16, QImage::Format_RGB32);
        logo.image.fill(QColor(30, 90, 160));
        report.pageFooter.height = 6;
        auto &page = report.pageFooter.add<SystemVariable>("pagina", SystemVariable::Variable::PageNumber);
        page.geometry = QRectF(150, 0, 40, 4);
        page.alignment = Qt::AlignRight;

        report.detail.height = 5;
        report.detail.add<DataText>("material", "MATERIAL").geometry = QRectF(0, 0, 90, 4);
        auto &total = report.detail.add<DataText>("total", "TOTAL");
        total.geometry = QRectF(kAmountRight - 40, 0, 40, 4);
        total.alignment = Qt::AlignRight;
        total.displayFormat = "#,0.00;-#,0.00";

        report.summary.height = 5;
        auto &sum = report.summary.add<Sum>("soma", "TOTAL");
        sum.geometry = QRectF(kAmountRight - 40, 0, 40, 4);
        sum.alignment = Qt::AlignRight;
        sum.displayFormat = "#,0.00;(#,0.00)";
        sum.font.bold = true;
        sum.font.italic = true;

        report.deviceType = QStringLiteral("PDFFile");
        report.textFileName = dir.filePath("itens.pdf");
    }

    db::Query query;
    Report report{QStringLiteral("itens")};
    QTemporaryDir dir;
};

TEST_F(PdfWriterTest, TextIsExtractedWithItsAccentsAndAmountsEndAtTheirCellsEdge)
{
    ASSERT_TRUE(report.print());
    const QString text = poppler("pdftotext", {"-layout", report.textFileName, "-"});
    for (const char *expected : {"Relação de itens — Emissão", "Descrição: peça de aço ½\"", "1.234,50",
                                 "Conexão € importada", "-2.474,00", "Arruela", "5,00", "(1.234,50)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in\n" << text.toStdString();

    // Words with their boxes in points: the amounts end where the layout put their right edge.
    const QString boxes = poppler("pdftotext", {"-bbox", report.textFileName, "-"});
    const QRegularExpression word(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>([^<]+)</word>"));
    const double right = (report.pageSetup.printable().left() + kAmountRight) * kPointsPerMm;
    int amounts = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (QStringList({"1.234,50", "-2.474,00", "5,00", "(1.234,50)"}).contains(m.captured(2))) {
            EXPECT_NEAR(m.captured(1).toDouble(), right, 0.05) << m.captured(2).toStdString();
            ++amounts;
        }
    }
    EXPECT_EQ(amounts, 4);
}

TEST_F(PdfWriterTest, EveryPageIsWrittenAndTheLogoIsEmbeddedOnce)
{
    session->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                                       "INSERT INTO item SELECT 'Item ' || i, i FROM n"));
    ASSERT_TRUE(report.print());
    query.close();
    Document doc(report);
    doc.generateAll();
    ASSERT_GE(doc.pageCount(), 3);
    const QString info = poppler("pdfinfo", {report.textFileName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pageCount())))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+itens\\n")))) << info.toStdString();
    // The last page's number in the footer, and the total after the last item.
    const QString last = poppler("pdftotext", {"-f", QString::number(doc.pageCount()), "-layout", report.textFileName, "-"});
    EXPECT_TRUE(last.contains(QStringLiteral("10.090,50"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("\\b%1\\s*$").arg(doc.pageCount())))) << last.toStdString();

    QFile file(report.textFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("/Subtype /Image"), 1);
}

TEST_F(PdfWriterTest, AFileThatCannotBeWrittenIsAClearError)
{
    report.textFileName = dir.filePath("no-such-folder/itens.pdf");
    try {
        report.print();
        FAIL() << "printed";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(report.textFileName)) << e.what();
    }
    report.textFileName.clear();
    EXPECT_THROW(report.print(), Error);
}

} // namespace
