/*
 * Exports the fixture's query to .xlsx files through exportar_excel and reads them back to check
 * cell types, texts, column widths and sheets. The export blocks on each message box it opens, so
 * the sequence of answers is created before the call and its record read after it. The last two
 * tests cover the ways out without a workbook: a refused overwrite and an office program that
 * cannot be found.
 */
#include "ExportFiles.h"
#include "MessageBoxSequence.h"
#include "ReceiptExportTest.h"
#include "XlsxReader.h"

#include "forms/PrintForm5.h"
#include "platform/db/Query.h"
#include "platform/ui/ModuleApplication.h"
#include "support/MessageBoxes.h"
#include "support/SqliteTest.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace korva {
namespace {

using forms::TF_Print_Form5;
using test::contents;
using test::kExported;
using test::kReplace;
using test::MessageBoxSequence;
using test::writeFile;
using test::XlsxReader;

// The workbook built by LibreOffice, run headless: these tests need it installed and fail
// without it. Each run takes seconds, so the cases are few and each checks much. The second
// description's spaces at the ends and in the middle must come back as typed.
class CalcExportTest : public test::ReceiptExportTest {
protected:
    // The ampersand and angle brackets are markup in the workbook's XML, so they also have to
    // survive escaping.
    CalcExportTest() : ReceiptExportTest(QStringLiteral("Porca  & <arruela> ")) {}
};

TEST_F(CalcExportTest, CellsAreTypedByTheirTextAndColumnsWidenByTheRules)
{
    // Quotes and "$(y)" would be changed by a shell; the file must appear under exactly this name.
    const QString file = path(QStringLiteral("planilha \"x\" $(y).xlsx"));
    writeFile(file, "antigo");
    {
        // The file exists, so the question about replacing it comes first and the closing message
        // second. Five minutes leave room for LibreOffice to start and run.
        MessageBoxSequence boxes({QMessageBox::Yes, QMessageBox::Ok}, std::chrono::minutes(5));
        form->exportar_excel(query, file, 0);
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(boxes.boxes()[0].text, kReplace);
        EXPECT_EQ(boxes.boxes()[1].text, kExported);
        EXPECT_EQ(boxes.boxes()[1].icon, QMessageBox::Information);
    }
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    // The export reads the query forward and leaves it at its end.
    EXPECT_TRUE(query.eof());

    const XlsxReader xlsx(file);
    ASSERT_EQ(xlsx.sheetNames().size(), 1);
    const auto cells = xlsx.cells(0);
    struct Expected {
        const char *reference;
        bool text;
        QString value;
    };
    // A value's text decides the cell's type. The plain date 15/03/2024 becomes the day number
    // 45366 in D2, while the one with a time in D3 stays text. Numbers are stored with a decimal
    // point, as in 1234.75.
    for (const Expected &e : {
             Expected{"A1", true, "DESCRICAO"},
             Expected{"E1", true, "CODIGO"},
             Expected{"A2", true, "Parafuso 3/8\""},
             Expected{"B2", false, "2.5"},
             Expected{"C2", false, "7"},
             Expected{"D2", false, "45366"},
             Expected{"E2", false, "123"},
             Expected{"A3", true, "Porca  & <arruela> "},
             Expected{"B3", false, "1234.75"},
             Expected{"C3", false, "-3"},
             Expected{"D3", true, "15/03/2024 10:30:00"},
             Expected{"E3", true, "ÇÃO"},
         }) {
        SCOPED_TRACE(e.reference);
        const XlsxReader::Cell cell = cells.value(QLatin1String(e.reference));
        EXPECT_EQ(cell.kind == QLatin1String("n"), !e.text) << cell.kind.toStdString();
        EXPECT_EQ(cell.text, e.value);
    }
    // Format 0 is the general one, under which the cell would show 45366.
    EXPECT_NE(cells.value("D2").numberFormat, 0) << "a date, shown as one";
    for (const char *empty : {"A4", "B4", "D4", "E4"})
        EXPECT_TRUE(cells.value(QLatin1String(empty)).text.isEmpty()) << empty;

    // The header widens a column to its name + 3, a value to its text + 10; 8.43 to start.
    const double widths[] = {23, 8.43, 13, 29, 8.43};
    // For example, "QUANTIDADE" has 10 letters and gives 10 + 3 = 13, and the 19 characters of
    // "15/03/2024 10:30:00" give 19 + 10 = 29.
    for (int column = 1; column <= 5; ++column)
        EXPECT_NEAR(xlsx.columnWidth(0, column), widths[column - 1], 0.3) << "column " << column;
}

TEST_F(CalcExportTest, OnlyTheColumnsAskedForAndAnEmptyQueryGivesAnEmptyWorkbook)
{
    const QString three = path(QStringLiteral("tres.xlsx"));
    {
        MessageBoxSequence boxes({QMessageBox::Ok}, std::chrono::minutes(5));
        // 3 keeps the first three columns; 0, used in the other calls, exports all of them.
        form->exportar_excel(query, three, 3);
    }
    const auto cells = XlsxReader(three).cells(0);
    EXPECT_EQ(cells.value("C1").text, QStringLiteral("QUANTIDADE"));
    EXPECT_EQ(cells.value("C3").text, QStringLiteral("-3"));
    EXPECT_FALSE(cells.contains("D1"));
    EXPECT_FALSE(cells.contains("D2"));

    query.close();
    // No row matches, and the workbook then has its one sheet without even the header cells.
    query.setSql({"SELECT descricao FROM entrada WHERE ordem > 10"});
    query.open();
    const QString empty = path(QStringLiteral("vazia.xlsx"));
    {
        MessageBoxSequence boxes({QMessageBox::Ok}, std::chrono::minutes(5));
        form->exportar_excel(query, empty, 0);
    }
    const XlsxReader xlsx(empty);
    EXPECT_EQ(xlsx.sheetNames().size(), 1);
    EXPECT_TRUE(xlsx.cells(0).isEmpty());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(CalcExportTest, NoToTheOverwriteQuestionLeavesTheFile)
{
    const QString file = path(QStringLiteral("existente.xlsx"));
    writeFile(file, "antigo");
    MessageBoxSequence boxes({QMessageBox::No});
    form->exportar_excel(query, file, 0);
    // Just the one box: after No there is no closing message either.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(contents(file), QByteArray("antigo"));
}

TEST_F(CalcExportTest, WithoutTheApplicationTheFailureGoesToTheCaller)
{
    const auto none = test::MessageBoxAnswer::none();
    const QByteArray savedPath = qgetenv("PATH");
    // The search path now holds only the test's own folder, so the program cannot be started.
    qputenv("PATH", folder.path().toUtf8());
    EXPECT_THROW(form->exportar_excel(query, path(QStringLiteral("sem.xlsx")), 0), Error);
    // EXPECT_THROW does not leave the test when it fails, so the path is put back in either case.
    qputenv("PATH", savedPath);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("sem.xlsx"))));
}

} // namespace
} // namespace korva
