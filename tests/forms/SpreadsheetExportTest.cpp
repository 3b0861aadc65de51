/*
 * Exports queries to .xlsx files through the report form, reads the files back with XlsxReader and
 * compares cell kinds, texts and number formats. An export shows its message boxes while it runs,
 * so a test sets up the object that answers them before the call and inspects it afterwards. One
 * fixture uses the SQLite receipts of its base, another repeats the column type checks on each
 * engine, and the last answers Yes to the closing question and looks at which program was started
 * with which arguments. Failure cases check both the box shown and what is left on disk.
 */
#include "ExportFiles.h"
#include "MessageBoxSequence.h"
#include "ReceiptExportTest.h"
#include "XlsxReader.h"

#include "forms/PrintForm5.h"
#include "platform/db/Query.h"
#include "platform/ui/ModuleApplication.h"
#include "support/EngineTest.h"
#include "support/FileSizeLimit.h"
#include "support/MessageBoxes.h"
#include "support/SqliteTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace korva {
namespace {

using forms::TF_Print_Form5;
using test::contents;
using test::MessageBoxAnswer;
using test::MessageBoxSequence;
using test::writeFile;
using test::XlsxReader;

bool isText(const XlsxReader::Cell &cell)
{
    // SpreadsheetML keeps a string in the cell itself (inlineStr), as an index into the shared
    // strings (s) or as a formula's result (str). Any of them counts as text, so these tests do
    // not fix how the writer stores it.
    return cell.kind == QLatin1String("inlineStr") || cell.kind == QLatin1String("s") ||
           cell.kind == QLatin1String("str");
}

struct ExpectedCell {
    const char *reference;
    bool text;
    // Compared as a string with what the reader gives. A date is its serial number here, so 15
    // March 2024 is "45366".
    QString value;
    // The number format's id: the tests expect 0 for plain cells, 14 for a date, 20 for a time
    // alone and 22 for a date with a time.
    int numberFormat;
};

// Each of these cells is there with its kind, text and number format.
void expectCells(const QMap<QString, XlsxReader::Cell> &cells, std::initializer_list<ExpectedCell> expected)
{
    for (const ExpectedCell &e : expected) {
        SCOPED_TRACE(e.reference);
        // A failed ASSERT returns from this helper only: the remaining cells go unchecked, but the
        // calling test carries on.
        ASSERT_TRUE(cells.contains(QLatin1String(e.reference)));
        // On a const map operator[] returns the value rather than a reference into the map;
        // binding it to a const reference keeps it alive until the end of the iteration.
        const XlsxReader::Cell &cell = cells[QLatin1String(e.reference)];
        EXPECT_EQ(isText(cell), e.text) << cell.kind.toStdString();
        EXPECT_EQ(cell.text, e.value);
        EXPECT_EQ(cell.numberFormat, e.numberFormat);
    }
}

class SpreadsheetExportTest : public test::ReceiptExportTest {
protected:
    // The description holds &, < and >, which are markup in the workbook's XML, so finding it
    // whole in A3 shows that they were escaped.
    SpreadsheetExportTest() : ReceiptExportTest(QStringLiteral("Porca & <arruela>")) {}

    // Exports and answers the closing question with No.
    void exportTo(const QString &fileName)
    {
        // Must be in place before the export, because the box comes up inside that call and
        // answered() is read right after it.
        MessageBoxAnswer answer(QMessageBox::No);
        form->exportar_excel2(query, fileName);
        EXPECT_TRUE(answer.answered());
        // A failed export shows a box too, with the caption "Information", so the caption is what
        // tells success here.
        EXPECT_EQ(answer.caption(), QStringLiteral(".:: Processo Concluído ::."));
    }
};

TEST_F(SpreadsheetExportTest, EveryRowGoesUnderTheHeaderWithCellsOfItsFieldsKind)
{
    const QString file = path(QStringLiteral("entradas.xlsx"));
    exportTo(file);
    EXPECT_TRUE(query.eof()) << "the query is left after its last row";

    const XlsxReader xlsx(file);
    EXPECT_EQ(xlsx.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    const auto cells = xlsx.cells(0);
    // Row 1 is the header, so the receipt with ordem 1 is in row 2. Dates count days from
    // 1899-12-30: 2024-03-15 is 45366, and 10:30 adds 10.5 / 24 = 0.4375. The code 00123 must stay
    // text or it would lose its zeros.
    expectCells(cells, {
                           {"A1", true, "DESCRICAO", 0},
                           {"B1", true, "VALOR", 0},
                           {"C1", true, "QUANTIDADE", 0},
                           {"D1", true, "DATA_ENTRADA", 0},
                           {"E1", true, "CODIGO", 0},
                           {"A2", true, "Parafuso 3/8\"", 0},
                           {"B2", false, "2.5", 0},
                           {"C2", false, "7", 0},
                           {"D2", false, "45366", 14},
                           {"E2", true, "00123", 0},
                           {"A3", true, "Porca & <arruela>", 0},
                           {"B3", false, "1234.75", 0},
                           {"C3", false, "-3", 0},
                           {"D3", false, "45366.4375", 22},
                           {"E3", true, "ÇÃO", 0},
                           // A null number is 0, a null date the date-time 0; a null text is an empty cell.
                           {"B4", false, "0", 0},
                           {"C4", false, "0", 0},
                           {"D4", false, "0", 14},
                       });
    // value() gives a default cell for a missing key, so a cell that is absent passes as well as
    // one without text. A5 lies below the last row and F1 to the right of the last column.
    for (const char *empty : {"A4", "E4", "A5", "F1"})
        EXPECT_TRUE(cells.value(QLatin1String(empty)).text.isEmpty()) << empty;
    EXPECT_TRUE(xlsx.cells(1).isEmpty());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SpreadsheetExportTest, DatesCarryTheFormatOfTheirParts)
{
    session->execNative(QStringLiteral("CREATE TABLE datas (ordem INTEGER, quando TEXT)"));
    // Day 0 of the serial count is 1899-12-30, so row 3 is a time alone: 8.25 / 24 = 0.34375. Row
    // 5 is midnight of that day, serial 0, and is expected to look just like the null in row 4,
    // with the date format.
    session->execNative(
        QStringLiteral("INSERT INTO datas VALUES (1, '2024-03-15 00:00:00'), (2, '2024-03-15 10:30:00'), "
                       "(3, '1899-12-30 08:15:00'), (4, NULL), (5, '1899-12-30 00:00:00')"));
    db::Query dates;
    dates.setSql({"SELECT quando FROM datas ORDER BY ordem"});
    dates.open();
    const QString file = path(QStringLiteral("datas.xlsx"));
    MessageBoxAnswer answer(QMessageBox::No);
    form->exportar_excel2(dates, file);

    const auto cells = XlsxReader(file).cells(0);
    struct Expected {
        const char *reference;
        QString serial;
        int numberFormat;
    };
    for (const Expected &e : {Expected{"A2", "45366", 14}, Expected{"A3", "45366.4375", 22},
                              Expected{"A4", "0.34375", 20}, Expected{"A5", "0", 14}, Expected{"A6", "0", 14}}) {
        SCOPED_TRACE(e.reference);
        // The kind "n" is a numeric cell: a date is stored as a number that its format makes
        // readable, not as text.
        EXPECT_EQ(cells.value(QLatin1String(e.reference)).kind, QStringLiteral("n"));
        EXPECT_EQ(cells.value(QLatin1String(e.reference)).text, e.serial);
        EXPECT_EQ(cells.value(QLatin1String(e.reference)).numberFormat, e.numberFormat);
    }
}

TEST_F(SpreadsheetExportTest, AnEmptyQueryGivesTheHeaderAlone)
{
    query.close();
    query.setSql({"SELECT descricao, valor FROM entrada WHERE ordem > 10"});
    query.open();
    const QString file = path(QStringLiteral("vazio.xlsx"));
    exportTo(file);
    const XlsxReader xlsx(file);
    EXPECT_EQ(xlsx.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    const auto cells = xlsx.cells(0);
    // keys() lists the whole map in sorted order, so this also proves that there is no cell
    // besides the two headers.
    EXPECT_EQ(cells.keys(), (QStringList{"A1", "B1"}));
    EXPECT_EQ(cells.value("A1").text, QStringLiteral("DESCRICAO"));
}

TEST_F(SpreadsheetExportTest, EachExportOnOneTemplateAddsAnEmptyWorksheet)
{
    const QString first = path(QStringLiteral("primeiro.xlsx"));
    const QString second = path(QStringLiteral("segundo.xlsx"));
    exportTo(first);
    // The second file is a workbook of its own and still gets one more worksheet than the first.
    // The count goes on with the form, not with the file, as the new form further down shows.
    exportTo(second);
    EXPECT_EQ(XlsxReader(first).sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    const XlsxReader xlsx(second);
    EXPECT_EQ(xlsx.sheetNames(), (QStringList{"Relatório", "Sheet2", "Sheet3"}));
    EXPECT_EQ(xlsx.cells(0).value("E2").text, QStringLiteral("00123"));
    EXPECT_TRUE(xlsx.cells(2).isEmpty());

    // Another template starts again with one.
    auto *other = application.createForm<TF_Print_Form5>();
    // exportTo() always uses the fixture's form, so an export from another form sets up its own
    // answer.
    MessageBoxAnswer answer(QMessageBox::No);
    query.first();
    other->exportar_excel2(query, first);
    EXPECT_EQ(XlsxReader(first).sheetNames(), (QStringList{"Relatório", "Sheet2"}));
}

TEST_F(SpreadsheetExportTest, AnExistingFileIsReplacedWithoutAQuestion)
{
    const QString file = path(QStringLiteral("existente.xlsx"));
    // The old content is no workbook, so nothing of it could pass the checks on the new file.
    writeFile(file, "conteúdo antigo");
    MessageBoxAnswer answer(QMessageBox::No);
    form->exportar_excel2(query, file);
    // The one box is the closing question.
    EXPECT_EQ(answer.caption(), QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(answer.text(), QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"));
    EXPECT_EQ(answer.icon(), QMessageBox::Question);
    EXPECT_EQ(answer.buttons().size(), 2);
    // An .xlsx file is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(contents(file).startsWith("PK"));
    EXPECT_EQ(XlsxReader(file).cells(0).value("A2").text, QStringLiteral("Parafuso 3/8\""));
}

TEST_F(SpreadsheetExportTest, AWorkbookThatCannotBeWrittenWholeLeavesTheExistingFileAsItWas)
{
    const QString file = path(QStringLiteral("existente.xlsx"));
    writeFile(file, "conteúdo antigo");
    {
        // The inner block ends the limit and the answer before the folder is examined.
        const test::FileSizeLimit diskFull(1024);
        MessageBoxAnswer answer(QMessageBox::Ok);
        form->exportar_excel2(query, file);
        // The Information icon marks the failure box; the closing question of a finished export
        // has the Question icon.
        EXPECT_EQ(answer.icon(), QMessageBox::Information);
    }
    EXPECT_EQ(contents(file), QByteArray("conteúdo antigo"));
    // The old file must be the folder's only entry, so a partly written or temporary file left
    // behind fails the test too.
    EXPECT_EQ(test::entries(folder.path()), QStringList{QStringLiteral("existente.xlsx")});
}

TEST_F(SpreadsheetExportTest, ThePathIsTakenAsItStandsWhateverItHolds)
{
    // Quotes, blanks and shell characters name a file; nothing runs them.
    for (const QString &name : {QStringLiteral("relatório sem extensão"),
                                QStringLiteral("a \"b\" 'c' $(touch marca); `touch marca` | > x.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        // The file is read back under the very name that was passed: the first name has no
        // extension, and none may be added to it.
        exportTo(path(name));
        query.first();
        EXPECT_EQ(XlsxReader(path(name)).cells(0).value("A1").text, QStringLiteral("DESCRICAO"));
    }
    // A shell that ran the name's "touch marca" would create the file in its working directory, so
    // both the export folder and the current directory are searched for it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("marca"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("marca"))));
}

TEST_F(SpreadsheetExportTest, AFileThatCannotBeWrittenIsReportedInABox)
{
    QDir(folder.path()).mkdir(QStringLiteral("pasta.xlsx"));
    // A folder that does not exist, a folder, no name, a place nobody may write (not even root).
    for (const QString &target : {path(QStringLiteral("não existe/rel.xlsx")), path(QStringLiteral("pasta.xlsx")),
                                  QString(), QStringLiteral("/proc/korva-export.xlsx")}) {
        SCOPED_TRACE(target.toStdString());
        MessageBoxAnswer answer(QMessageBox::Ok);
        form->exportar_excel2(query, target);
        // The message is the same for each of the four targets, whatever the cause.
        EXPECT_EQ(answer.text(), QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                                                "programa: Office ou OpenOffice."));
        EXPECT_EQ(answer.icon(), QMessageBox::Information);
        EXPECT_EQ(answer.caption(), QStringLiteral("Information"));
    }
    // The target that is a folder must still be one: a failed export may not replace it.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("pasta.xlsx"))).isDir());
    EXPECT_TRUE(failures.isEmpty()) << "nothing reaches the module's handler";
}

TEST_F(SpreadsheetExportTest, ATextLongerThanACellHoldsIsReportedNotCut)
{
    // 32767 characters is the most an Excel cell holds; the second length is one more.
    for (int length : {32767, 32768}) {
        SCOPED_TRACE(length);
        db::Query memo;
        // zeroblob(n) is n zero bytes, hex() writes each as "00", and replace() turns each pair
        // into one é, which leaves n characters. At 32767 that is 65534 bytes in UTF-8, so a limit
        // counted in bytes would wrongly refuse the first text.
        memo.setSql(
            {QStringLiteral("SELECT replace(hex(zeroblob(%1)), '00', 'é') AS OBSERVACAO FROM DUAL").arg(length)});
        memo.open();
        ASSERT_EQ(memo.field(0).asString().size(), length);
        const QString file = path(QStringLiteral("memo%1.xlsx").arg(length));
        // The answer has to suit the box expected: Ok for the failure message, No for the closing
        // question.
        MessageBoxAnswer answer(length > 32767 ? QMessageBox::Ok : QMessageBox::No);
        form->exportar_excel2(memo, file);
        if (length > 32767) {
            EXPECT_EQ(answer.icon(), QMessageBox::Information);
            // Refusing the text must leave no file at all, not a workbook with a shortened cell.
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(XlsxReader(file).cells(0).value("A2").text.size(), length);
        }
    }
}

// The column types each engine reports: amounts, counts, dates with and without a time, and a
// null in each.
class SpreadsheetEngineTest : public test::EngineTest {
protected:
    // Exports the rows of `select` with a template of its own, answers No to the closing
    // question, and gives back the first worksheet's cells.
    QMap<QString, XlsxReader::Cell> exported(const char *select)
    {
        db::Query query;
        query.setSql({QString::fromUtf8(select)});
        query.open();
        ui::ModuleApplication application;
        auto *form = application.createForm<TF_Print_Form5>();
        // The folder and the workbook in it are deleted on return, so the cells are read in the
        // return statement, while the file still exists.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("tipos.xlsx"));
        MessageBoxAnswer answer(QMessageBox::No);
        form->exportar_excel2(query, file);
        EXPECT_EQ(answer.caption(), QStringLiteral(".:: Processo Concluído ::."));
        return XlsxReader(file).cells(0);
    }
};

TEST_P(SpreadsheetEngineTest, EachEnginesColumnTypesGiveTheirCellKinds)
{
    // SQLite's declaration comes first. It has no date type, so entrada is TEXT there and a
    // timestamp on the other engine, yet both must give the same date cells.
    native("CREATE TABLE exporta (ordem INTEGER, valor REAL, quantidade INTEGER, entrada TEXT, "
           "serie TEXT)",
           "CREATE TABLE exporta (ordem integer, valor numeric(14,2), quantidade integer, "
           "entrada timestamp, serie varchar(5))");
    session->execNative(QStringLiteral("INSERT INTO exporta VALUES (1, 1234.75, 7, '2024-03-15 00:00:00', '00123'), "
                                       "(2, -0.5, -3, '2024-03-15 10:30:00', 'A-1'), (3, NULL, NULL, NULL, NULL)"));
    const auto cells = exported("SELECT valor, quantidade, entrada, serie FROM exporta ORDER BY ordem");
    // One list serves both engines, so the same amount must give the same digits: numeric(14,2)
    // keeps -0.5 as -0.50, and the cell is still expected to hold "-0.5".
    expectCells(cells, {
                           {"A1", true, "VALOR", 0},
                           {"D1", true, "SERIE", 0},
                           {"A2", false, "1234.75", 0},
                           {"B2", false, "7", 0},
                           {"C2", false, "45366", 14},
                           {"D2", true, "00123", 0},
                           {"A3", false, "-0.5", 0},
                           {"B3", false, "-3", 0},
                           {"C3", false, "45366.4375", 22},
                           {"D3", true, "A-1", 0},
                           {"A4", false, "0", 0},
                           {"B4", false, "0", 0},
                           {"C4", false, "0", 14},
                       });
    EXPECT_TRUE(cells.value("D4").text.isEmpty());
}

// Only 32-bit integers are number cells; small and large ones are their digits as text, so that
// none beyond 2^53 loses its last digits. An expression beyond 32 bits is a large one too.
TEST_P(SpreadsheetEngineTest, IntegersOfEachSizeGiveTheirCellKindsDigitForDigit)
{
    native("CREATE TABLE inteiros (ordem INTEGER, pequeno SMALLINT, medio INTEGER, grande BIGINT)",
           "CREATE TABLE inteiros (ordem integer, pequeno smallint, medio integer, grande bigint)");
    // The first two columns take the largest and smallest values of 16 and 32 bits.
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: as a number cell
    // it would come back ending in 992.
    session->execNative(QStringLiteral("INSERT INTO inteiros VALUES (1, 32767, 2147483647, 9007199254740993), "
                                       "(2, -32768, -2147483648, -9223372036854775807), (3, NULL, NULL, NULL)"));
    // In SQLite a computed column has no declared type, unlike grande itself, so conta checks that
    // its size is still recognised.
    const auto cells = exported("SELECT pequeno, medio, grande, grande + 0 AS conta FROM inteiros ORDER BY ordem");
    expectCells(cells, {
                           {"A2", true, "32767", 0},
                           {"B2", false, "2147483647", 0},
                           {"C2", true, "9007199254740993", 0},
                           {"D2", true, "9007199254740993", 0},
                           {"A3", true, "-32768", 0},
                           {"B3", false, "-2147483648", 0},
                           {"C3", true, "-9223372036854775807", 0},
                           {"D3", true, "-9223372036854775807", 0},
                           {"B4", false, "0", 0},
                       });
    // A null in a small or large integer column leaves no cell, as those columns are text, while
    // the 32-bit column's null is the number 0 in B4.
    EXPECT_FALSE(cells.contains(QStringLiteral("A4")));
    EXPECT_FALSE(cells.contains(QStringLiteral("C4")));
}

KORVA_INSTANTIATE_ENGINES(SpreadsheetEngineTest);

// Yes to the closing question shows the workbook with programs found on PATH; these stand-ins
// write the arguments they were given into a log.
class OpenWorkbookTest : public SpreadsheetExportTest {
protected:
    void SetUp() override
    {
        SpreadsheetExportTest::SetUp();
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("bin")));
        savedPath = qgetenv("PATH");
        qputenv("PATH", bin().toUtf8());
    }
    // The environment belongs to the whole process, so a PATH left changed would reach the tests
    // that run afterwards.
    void TearDown() override { qputenv("PATH", savedPath); }

    QString bin() const { return path(QStringLiteral("bin")); }
    QString log(const char *program) const { return path(QStringLiteral("%1.log").arg(QLatin1String(program))); }

    void program(const char *name, const QByteArray &body)
    {
        const QString file = bin() + QLatin1Char('/') + QLatin1String(name);
        writeFile(file, "#!/bin/sh\n" + body);
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A stand-in that logs its arguments one per line and exits with `status`.
    void loggingProgram(const char *name, int status, const QByteArray &output = {})
    {
        // "$@" keeps an argument with blanks in one piece, so it takes one line of the log. Lines
        // are appended, so a second run adds to the first one's, and a program started without
        // arguments creates no log.
        program(name, "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log(name).toUtf8() + "'; done\n" +
                          (output.isEmpty() ? QByteArray() : "printf '%s\\n' '" + output + "'\n") + "exit " +
                          QByteArray::number(status) + "\n");
    }
    // The log of a detached program, once it has been written.
    QStringList waitForLog(const char *name)
    {
        QFile file(log(name));
        // Waits up to 500 * 20 ms, about 10 seconds, with the event loop running. A program that
        // never starts costs the whole wait and gives an empty list.
        for (int i = 0; i < 500 && !file.exists(); ++i)
            QTest::qWait(20);
        // The log exists from the first argument on, so this short pause leaves time for the
        // others to be written.
        QTest::qWait(50);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Exports to `name`, answers Yes, and returns the box shown after that (if any).
    void exportAndOpen(const QString &fileName)
    {
        MessageBoxAnswer answer(QMessageBox::Yes);
        form->exportar_excel2(query, fileName);
        EXPECT_TRUE(answer.answered());
    }

    QByteArray savedPath;
};

TEST_F(OpenWorkbookTest, TheDesktopsProgramComesFirst)
{
    loggingProgram("xdg-mime", 0, "libreoffice-calc.desktop");
    loggingProgram("xdg-open", 0);
    loggingProgram("soffice", 0);
    // The blank, the quotes and $HOME would be split or expanded by a shell; the log must show the
    // path unchanged, as a single argument.
    const QString file = path(QStringLiteral("ver $HOME 'já'.xlsx"));
    exportAndOpen(file);
    EXPECT_EQ(waitForLog("xdg-open"), QStringList{file});
    // The whole log is compared, so a second query for the type would fail here as well.
    EXPECT_EQ(waitForLog("xdg-mime"),
              (QStringList{"query", "default", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}));
    EXPECT_FALSE(QFileInfo::exists(log("soffice")));
}

TEST_F(OpenWorkbookTest, WithoutADesktopProgramTheOfficeSuiteGetsTheFilesAddress)
{
    for (int status : {0, 3}) {
        SCOPED_TRACE(status);
        // The log of the previous round would satisfy waitForLog() at once and hide a program that
        // was not started this time.
        QFile::remove(log("soffice"));
        // A desktop that names no program for the type, or that fails to answer.
        loggingProgram("xdg-mime", status);
        // xdg-open is there to be found, so its missing log at the end shows that it was passed
        // over by choice.
        loggingProgram("xdg-open", 0);
        loggingProgram("soffice", 0);
        // In a URL # begins the fragment, so a path pasted in unescaped would lose everything from
        // there on.
        const QString file = path(QStringLiteral("ver # 'já'.xlsx"));
        exportAndOpen(file);
        query.first();
        const QStringList arguments = waitForLog("soffice");
        ASSERT_FALSE(arguments.isEmpty());
        // Only the last argument has to be the address, which leaves room for options before it.
        EXPECT_TRUE(arguments.last().startsWith(QStringLiteral("file:///"))) << arguments.last().toStdString();
        EXPECT_FALSE(arguments.last().contains(QLatin1Char(' ')));
        // Strict parsing does not repair a badly escaped address, so getting the same path back
        // shows that it was encoded correctly.
        EXPECT_EQ(QUrl(arguments.last(), QUrl::StrictMode).toLocalFile(), file);
        EXPECT_FALSE(QFileInfo::exists(log("xdg-open")));
    }
}

TEST_F(OpenWorkbookTest, WhenNeitherProgramRunsAWarningSaysSo)
{
    // No program on PATH at all.
    MessageBoxSequence boxes({QMessageBox::Yes, QMessageBox::Ok});
    // The bin folder is still empty in this test. Yes answers the closing question, and Ok then
    // dismisses the warning.
    form->exportar_excel2(query, path(QStringLiteral("ver.xlsx")));
    // An ASSERT, because the next line reads the second box and must not run without one.
    ASSERT_EQ(boxes.boxes().size(), 2);
    const MessageBoxSequence::Box &warning = boxes.boxes()[1];
    EXPECT_EQ(warning.caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(warning.text, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                           "Verifique se algum destes softwares estão instalado!"));
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace
} // namespace korva
