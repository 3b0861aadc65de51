/*
 * Tests the export of a list at three levels: TF_Print_Form5 called directly, the
 * TF_RelatorioExportar dialog worked by keys and clicks, and exportar_relatorio, which builds and
 * runs that dialog itself. All share one fixture whose query feeds both the report, for PDF, and
 * the workbook export. The files written are read back with pdftotext and XlsxReader. Boxes and
 * modal dialogs block the call that opens them, so whatever answers them is set up first.
 */
#include "ExportFiles.h"
#include "MessageBoxSequence.h"
#include "XlsxReader.h"

#include "forms/PrintForm5.h"
#include "forms/QueryDataset.h"
#include "forms/RelatorioExportar.h"
#include "platform/db/Query.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Report.h"
#include "platform/ui/ModuleApplication.h"
#include "support/FileSizeLimit.h"
#include "support/MessageBoxes.h"
#include "support/PrintDialogs.h"
#include "support/Screenshots.h"
#include "support/SqliteTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace korva {
namespace {

using forms::TF_Print_Form5;
using forms::TF_RelatorioExportar;
using test::contents;
using test::kExported;
using test::kReplace;
using test::MessageBoxAnswer;
using test::MessageBoxSequence;
using test::writeFile;
using test::XlsxReader;

// Text of a PDF with its layout kept. A failed run is reported as a test failure here, but
// whatever text was read is still returned, so the caller carries on.
QString pdfText(const QString &fileName)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished()) << "pdftotext did not run";
    EXPECT_EQ(pdftotext.exitCode(), 0) << "not a PDF file: " << fileName.toStdString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// pdftotext ends each page with a form feed, so three pages give a count of 3.
int pdfPages(const QString &text) { return int(text.count(QLatin1Char('\f'))); }

// A list of 150 materials (three pages) and its report.
class ExportFixture : public test::SqliteTest {
protected:
    void SetUp() override
    {
        SqliteTest::SetUp();
        // Failures that reach the application are collected, so a test can assert that there were
        // none, or exactly one.
        application.setExceptionHandler(
            [this](QObject *, const std::exception &failure) { failures << QString::fromUtf8(failure.what()); });
        ASSERT_TRUE(folder.isValid());
        session->execNative(QStringLiteral("CREATE TABLE item (material TEXT, quantidade INTEGER)"));
        session->execNative(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                           "INSERT INTO item SELECT printf('Material %03d', i), i FROM n"));
        // The names are padded to three digits, so sorting them as text gives the numeric order:
        // "Material 002" comes before "Material 010", and 150 is last.
        query.setSql({"SELECT material, quantidade FROM item ORDER BY material"});
        query.open();
        // The report reads through the same query that the workbook export gets.
        report.setDataset(&dataset);
        report.pageHeader.height = 10;
        report.pageHeader.add<reporting::Label>("titulo", "Relação de materiais").geometry = QRectF(0, 0, 100, 5);
        report.detail.height = 4;
        report.detail.add<reporting::DataText>("material", "MATERIAL").geometry = QRectF(10, 0, 60, 4);
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    ui::ModuleApplication application;
    QStringList failures;
    QTemporaryDir folder;
    db::Query query;
    // Built over `query`, so it must stay declared after it. Members are destroyed in reverse
    // order, so the report goes before the dataset it points to, and the dataset before the query.
    forms::QueryDataset dataset{query};
    reporting::Report report{QStringLiteral("materiais")};
};

using PdfExportTest = ExportFixture;

TEST_F(PdfExportTest, AllPagesGoToTheFileWithoutAPrintDialog)
{
    auto *form = application.createForm<TF_Print_Form5>();
    // The blanks, quotes and "$(x)" must reach the file name unchanged.
    const QString file = path(QStringLiteral("materiais $(x) \"a\".pdf"));
    // Here it serves to notice a print dialog, which this export must not open.
    const korva::test::PrintAnswer printDialog{QString()};
    MessageBoxSequence boxes({QMessageBox::Ok});
    form->exportar_pdf(report, file);
    EXPECT_FALSE(printDialog.dialogShown());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, kExported);
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);

    const QString text = pdfText(file);
    EXPECT_EQ(pdfPages(text), 3);
    for (const char *expected : {"Relação de materiais", "Material 001", "Material 150"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(PdfExportTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    auto *form = application.createForm<TF_Print_Form5>();
    const QString file = path(QStringLiteral("existente.pdf"));
    // The old content is the marker: the same bytes afterwards mean an untouched file, and a
    // leading "%PDF", the signature of the format, means a replaced one.
    writeFile(file, "antigo");
    {
        MessageBoxSequence boxes({QMessageBox::No});
        form->exportar_pdf(report, file);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, kReplace);
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
    }
    EXPECT_EQ(contents(file), QByteArray("antigo"));
    {
        // With Yes two boxes follow each other, the question and the closing message; after No
        // there was only the question.
        MessageBoxSequence boxes({QMessageBox::Yes, QMessageBox::Ok});
        form->exportar_pdf(report, file);
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(boxes.boxes()[1].text, kExported);
    }
    EXPECT_TRUE(contents(file).startsWith("%PDF"));
}

TEST_F(PdfExportTest, AFileThatCannotBeWrittenWholeLeavesTheExistingOneAsItWas)
{
    auto *form = application.createForm<TF_Print_Form5>();
    const QString file = path(QStringLiteral("existente.pdf"));
    writeFile(file, "antigo");
    {
        // The three-page report does not fit in 1024 bytes, so writing breaks off part way. The
        // limit ends with this block, before the checks below.
        const test::FileSizeLimit diskFull(1024);
        // Yes is the only answer prepared, as a failed export shows no closing message.
        MessageBoxSequence boxes({QMessageBox::Yes});
        EXPECT_THROW(form->exportar_pdf(report, file), Error);
    }
    // Agreeing to the replacement must not cost the old file: it may give way only once the new
    // one has been written whole.
    EXPECT_EQ(contents(file), QByteArray("antigo"));
    // Nothing half-written or temporary may remain beside it.
    EXPECT_EQ(test::entries(folder.path()), QStringList{QStringLiteral("existente.pdf")});
}

TEST_F(PdfExportTest, AFileThatCannotBeWrittenFailsToTheCaller)
{
    auto *form = application.createForm<TF_Print_Form5>();
    const auto none = MessageBoxAnswer::none();
    // The folder "não existe" is never made, so the file cannot be created. The error comes back
    // as an exception, without a box.
    EXPECT_THROW(form->exportar_pdf(report, path(QStringLiteral("não existe/rel.pdf"))), Error);
}

// The dialog, shown and active, over the list and its report.
class ExportDialogTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        dialog = application.createForm<TF_RelatorioExportar>();
        // The query, report and column count that exportar_relatorio would hand over are set by
        // hand here, before the dialog is shown.
        dialog->Q_Registro = &query;
        dialog->ppRelatorio = &report;
        dialog->NumeroTotalColunas = 2;
        dialog->show();
        dialog->activateWindow();
        // Widgets report the keyboard focus only in an active window, and the tests below check
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }

    // The controls are looked up by object name, so renaming one in the dialog makes its lookup
    // return null.
    QComboBox *formato() const { return dialog->findChild<QComboBox *>(QStringLiteral("cxComboFormaExportar")); }
    QLineEdit *caminho() const { return dialog->findChild<QLineEdit *>(QStringLiteral("caminho")); }
    QToolButton *salvar() const { return dialog->findChild<QToolButton *>(QStringLiteral("B_Localiza")); }

    // Replaces the path by keys, as a user would. keyClicks() only adds at the cursor, so the old
    // text is selected and deleted first.
    void typePath(const QString &text)
    {
        caminho()->setFocus();
        caminho()->selectAll();
        QTest::keyClick(caminho(), Qt::Key_Delete);
        QTest::keyClicks(caminho(), text);
    }
    // Same steps on the line edit inside the editable combo box, which allows formats that are not
    // in its list.
    void typeFormat(const QString &text)
    {
        formato()->setFocus();
        formato()->lineEdit()->selectAll();
        QTest::keyClick(formato()->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(formato()->lineEdit(), text);
    }
    // Presses "&Salvar" and answers the boxes that follow.
    QList<MessageBoxSequence::Box> save(QList<QMessageBox::StandardButton> presses)
    {
        // The answers must be waiting before the click, because the boxes open during it; wait()
        // comes before the record is read.
        MessageBoxSequence boxes(std::move(presses));
        QTest::mouseClick(salvar(), Qt::LeftButton);
        boxes.wait();
        return boxes.boxes();
    }

    TF_RelatorioExportar *dialog = nullptr;
};

TEST_F(ExportDialogTest, TheWindowCarriesItsControlsScreenshot)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exportar"));
    EXPECT_EQ(salvar()->text(), QStringLiteral("&Salvar"));
    EXPECT_EQ(salvar()->toolTip(), QStringLiteral("Salvar"));
    EXPECT_TRUE(salvar()->isVisible());
    // The buttons exist but stay hidden. The check means something only because the dialog itself
    // is shown: children of a hidden window never count as visible.
    for (const char *hidden : {"b_detalhe", "b_imprime", "b_grafico"})
        EXPECT_FALSE(dialog->findChild<QToolButton *>(QLatin1String(hidden))->isVisible()) << hidden;
    EXPECT_TRUE(dialog->findChild<QToolButton *>(QStringLiteral("B_Sair"))->isVisible());
    ASSERT_NE(formato(), nullptr);
    EXPECT_TRUE(formato()->isEditable());
    EXPECT_EQ(formato()->count(), 2);
    EXPECT_EQ(formato()->itemText(0), QStringLiteral("Excel"));
    EXPECT_EQ(formato()->itemText(1), QStringLiteral("PDF"));
    EXPECT_EQ(formato()->currentText(), QStringLiteral("Excel"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Formato"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("Label11"))->text(), QStringLiteral("Caminho"));
    EXPECT_NE(dialog->findChild<QToolButton *>(QStringLiteral("b_arquivo")), nullptr);
    EXPECT_EQ(dialog->SaveDialog1()->defaultSuffix(), QStringLiteral("xlsx"));

    // Tab order: the format, then the path.
    formato()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(caminho()->hasFocus());

    test::saveScreenshot(dialog->grab().toImage(), QStringLiteral("export-dialog.png"));
}

TEST_F(ExportDialogTest, AnEmptyPathIsRefusedAndTheFocusGoesToIt)
{
    // The focus starts on another control, so finding it on the path afterwards proves that it was
    // moved.
    formato()->setFocus();
    const auto boxes = save({QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    // focusWidget() names the dialog's own focus child even while its window is inactive, as it
    // may be just after the box. hasFocus() needs the active window, hence the activation below.
    EXPECT_EQ(dialog->focusWidget(), caminho());
    // Back in the window, the path box has the focus.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_TRUE(caminho()->hasFocus());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportDialogTest, PdfAddsItsSuffixToWhateverWasTyped)
{
    struct Case {
        QString typed;
        QString written;
    };
    // "pdf" and a format that is no entry export PDF as well.
    const QStringList formats{QStringLiteral("PDF"), QStringLiteral("Pdf"), QStringLiteral("Word")};
    int index = 0;
    for (const Case &c :
         {Case{"rel", "rel.pdf"}, Case{"rel.pdf", "rel.pdf.pdf"}, Case{"a b's.xlsx", "a b's.xlsx.pdf"}}) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each format goes with the case at the same place: "PDF" with "rel", "Pdf" with "rel.pdf"
        // and "Word" with "a b's.xlsx". The suffix is added even to a name that has it, giving
        // "rel.pdf.pdf".
        typeFormat(formats[index++]);
        typePath(path(c.typed));
        const auto boxes = save({QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, kExported);
        EXPECT_TRUE(pdfText(path(c.written)).contains(QStringLiteral("Material 150")));
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("rel"))));
}

TEST_F(ExportDialogTest, ExcelUsesThePathAsTypedAndEachExportAddsAWorksheet)
{
    typePath(path(QStringLiteral("planilha")));
    // The format is still the initial Excel. This export shows a single box, answered with No
    // here, where the PDF one takes Ok.
    ASSERT_EQ(save({QMessageBox::No}).size(), 1);
    typeFormat(QStringLiteral("excel"));
    typePath(path(QStringLiteral("outra.xls")));
    ASSERT_EQ(save({QMessageBox::No}).size(), 1);

    const XlsxReader first(path(QStringLiteral("planilha")));
    EXPECT_EQ(first.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    // Row 1 holds the column names, so the 150 rows end at row 151.
    EXPECT_EQ(first.cells(0).value("A151").text, QStringLiteral("Material 150"));
    const XlsxReader second(path(QStringLiteral("outra.xls")));
    // The count carries on within one dialog: the first export leaves two worksheets in its file
    // and the second leaves three. The first file keeps its two.
    EXPECT_EQ(second.sheetNames(), (QStringList{"Relatório", "Sheet2", "Sheet3"}));
    EXPECT_EQ(second.cells(0).value("B151").text, QStringLiteral("150"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(ExportDialogTest, TheFileButtonFillsThePathWithTheDefaultExtension)
{
    // Queued before the click, which blocks inside the file dialog; the timer then fires in that
    // dialog's event loop and works it from there.
    QTimer::singleShot(0, dialog, [this] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        files->setDirectory(folder.path());
        // This is the name Qt's own file dialog gives its name box; a native dialog of the
        // platform has no such child.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("escolhido"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(dialog->b_arquivo(), Qt::LeftButton);
    // "escolhido" was typed without an extension, and the dialog's default suffix completed it.
    EXPECT_EQ(caminho()->text(), path(QStringLiteral("escolhido.xlsx")));

    // Cancel leaves it.
    QTimer::singleShot(0, dialog, [] {
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            files->reject();
    });
    QTest::mouseClick(dialog->b_arquivo(), Qt::LeftButton);
    EXPECT_EQ(caminho()->text(), path(QStringLiteral("escolhido.xlsx")));

    formato()->setFocus();
    // One step down the list, from Excel to PDF. The path already chosen is not adapted to the new
    // format, so the PDF suffix is put after ".xlsx".
    QTest::keyClick(formato(), Qt::Key_Down);
    EXPECT_EQ(formato()->currentText(), QStringLiteral("PDF"));
    ASSERT_EQ(save({QMessageBox::Ok}).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("escolhido.xlsx.pdf"))));
}

TEST_F(ExportDialogTest, APdfFailureReachesTheModulesHandlerAndTheDialogStays)
{
    typeFormat(QStringLiteral("PDF"));
    typePath(path(QStringLiteral("sem pasta/rel")));
    const auto none = MessageBoxAnswer::none();
    // Clicked directly instead of through save(), as no box is to be answered. The exception does
    // not come out of the click: it ends up in the handler set by the fixture.
    QTest::mouseClick(salvar(), Qt::LeftButton);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ExportDialogTest, EveryShowingStartsWithExcel)
{
    typeFormat(QStringLiteral("PDF"));
    // Escape hides the dialog without destroying it, so the same object is shown again below and
    // has to reset its format itself.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    EXPECT_EQ(formato()->currentText(), QStringLiteral("Excel"));
    EXPECT_EQ(formato()->currentIndex(), 0);
}

TEST_F(ExportDialogTest, TheHiddenTemplateLivesAsLongAsTheDialog)
{
    // The QPointer turns null when the form is destroyed, which makes its end observable.
    QPointer<TF_Print_Form5> hidden = dialog->findChild<TF_Print_Form5 *>(QStringLiteral("F_Print_Form5"));
    ASSERT_FALSE(hidden.isNull());
    EXPECT_EQ(hidden.data(), dialog->F_Print_Form5());
    EXPECT_FALSE(hidden->isVisible());
    dialog->deleteLater();
    // deleteLater() only posts an event; sending it here destroys the dialog at once, without a
    // return to an event loop. `dialog` must not be used after this.
    QCoreApplication::sendPostedEvents(dialog, QEvent::DeferredDelete);
    EXPECT_TRUE(hidden.isNull());
}

using ExportarRelatorioTest = ExportFixture;

TEST_F(ExportarRelatorioTest, ShowsTheDialogModallyForTheQueryAndReportAndReleasesIt)
{
    auto *form = application.createForm<TF_Print_Form5>();
    QPointer<TF_RelatorioExportar> shown;
    bool checked = false;
    // The dialog lets events through while it is built: wait until it is the modal window.
    QTimer watch;
    // Runs inside the modal loop of exportar_relatorio, which blocks the test below. Until the
    // dialog is the visible modal window each tick returns and leaves the work to the next.
    watch.callOnTimeout([&] {
        shown = qobject_cast<TF_RelatorioExportar *>(QApplication::activeModalWidget());
        if (shown.isNull() || !shown->isVisible())
            return;
        // Stopped before the steps below, since they run event loops of their own in which another
        // tick would start the whole sequence again.
        watch.stop();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        EXPECT_EQ(shown->Q_Registro, &query);
        EXPECT_EQ(shown->ppRelatorio, &report);
        // The query has two columns; 4 only shows that the number is handed over as given.
        EXPECT_EQ(shown->NumeroTotalColunas, 4);
        auto *edit = shown->caminho();
        edit->setFocus();
        QTest::keyClicks(edit, path(QStringLiteral("pelo modelo.xlsx")));
        {
            MessageBoxSequence boxes({QMessageBox::No});
            QTest::mouseClick(shown->B_Localiza(), Qt::LeftButton);
        }
        // Closes the dialog, which ends the modal loop and lets exportar_relatorio return.
        QTest::mouseClick(shown->B_Sair(), Qt::LeftButton);
        checked = true;
    });
    watch.start(20);
    form->exportar_relatorio(query, report, 4);
    // An ASSERT inside the callback leaves only the callback, so the flag shows that its steps ran
    // to the end.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(shown.isNull()) << "the dialog is released when it closes";
    // No format was chosen, so the file is a workbook under the name as typed.
    EXPECT_EQ(XlsxReader(path(QStringLiteral("pelo modelo.xlsx"))).sheetNames(), (QStringList{"Relatório", "Sheet2"}));
}

} // namespace
} // namespace korva
