#include "forms/XlsxWorkbook.h"
#include "XlsxReader.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using forms::XlsxWorkbook;

// Rows enough for several batches of the writing thread, with texts, numbers, formulas and
// outline levels, and a second sheet started after the first has rows.
void escrever(XlsxWorkbook &book)
{
    const int sheet = book.addWorksheet(QStringLiteral("Primeira"));
    const int money = book.addFormat({QStringLiteral("#,##0.00;(#,##0.00)")});
    for (int row = 0; row < 5000; ++row) {
        book.setRowLevel(sheet, row, row % 7 == 0 ? 0 : 1);
        book.writeText(sheet, row, 0, QStringLiteral("Fornecedor %1 ção").arg(row));
        book.writeNumber(sheet, row, 1, row * 1.25 - 100, money);
        book.writeFormula(sheet, row, 2, QStringLiteral("=B%1*2").arg(row + 1), (row * 1.25 - 100) * 2, money);
    }
    const int second = book.addWorksheet(QStringLiteral("Segunda"));
    book.writeText(second, 0, 0, QStringLiteral("fim"));
    book.setColumnWidth(sheet, 0, 30);
    book.save();
}

TEST(XlsxWorkbook, CellsWrittenAlongsideAreTheCellsWrittenInTurn)
{
    QTemporaryDir dir;
    const QString inTurn = dir.filePath(QStringLiteral("in-turn.xlsx"));
    const QString alongside = dir.filePath(QStringLiteral("alongside.xlsx"));
    {
        XlsxWorkbook book(inTurn, XlsxWorkbook::Writing::InTurn);
        escrever(book);
    }
    {
        XlsxWorkbook book(alongside, XlsxWorkbook::Writing::Alongside);
        escrever(book);
    }
    const XlsxReader a(inTurn);
    const XlsxReader b(alongside);
    EXPECT_EQ(b.sheetNames(), QStringList({"Primeira", "Segunda"}));
    EXPECT_EQ(a.sheetNames(), b.sheetNames());
    for (int sheet = 0; sheet < 2; ++sheet) {
        const QMap<QString, XlsxReader::Cell> expected = a.cells(sheet);
        const QMap<QString, XlsxReader::Cell> got = b.cells(sheet);
        ASSERT_EQ(got.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const XlsxReader::Cell &cell = got.value(it.key());
            EXPECT_EQ(cell.text, it->text) << it.key().toStdString();
            EXPECT_EQ(cell.numberFormat, it->numberFormat) << it.key().toStdString();
        }
    }
    EXPECT_EQ(a.cells(0).value("B5000").text, QStringLiteral("6148.75"));
    EXPECT_EQ(b.columnWidth(0, 1), a.columnWidth(0, 1));
}

// A cell the writer refuses on its thread (a text longer than a cell holds) fails a later call,
// and the file in place stays as it was.
TEST(XlsxWorkbook, AFailureOnTheWritingThreadReachesTheCallerAndLeavesTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velho.xlsx"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    XlsxWorkbook book(file, XlsxWorkbook::Writing::Alongside);
    const int sheet = book.addWorksheet();
    book.writeText(sheet, 0, 0, QString(40000, u'x'));
    EXPECT_THROW(book.save(), Error);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

} // namespace
} // namespace korva::test
