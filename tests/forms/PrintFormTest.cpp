/*
 * Checks a report window whose toolbar buttons lead to handlers that derived windows override. The
 * tests click a button while a field has the focus and follow the press: the field's exit check
 * comes first, then the handler runs, unless the check fails or another press is still being
 * served. A recording window notes which handlers ran, and a field with a switchable check plays
 * the filter. Errors from either end up in the application's exception handler, which collects
 * them for comparison. The last tests open the print dialog and the preview, which are modal, so
 * what closes them is set up beforehand.
 */
#include "forms/Preview.h"
#include "forms/PrintForm5.h"

#include "platform/core/Error.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Report.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/ModuleApplication.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using korva::forms::TF_Print_Form5;

// Lets GoogleTest print a QString as readable text when a comparison fails. It is looked up
// through the argument's namespace, and QString lives in the global one, so moving this into the
// unnamed namespace below would hide it.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// An edit whose exit check refuses while `refuse` is set: as a filter field does, it keeps the
// focus (unless `keepFocus` is off) and fails. An accepted check may move the focus on to
// `next`, as the family check moves it to the group.
class CheckedEdit : public korva::ui::Guarded<QLineEdit> {
public:
    using Guarded::Guarded;
    bool refuse = false;
    bool keepFocus = true;
    QWidget *next = nullptr;
    // Counts refused exits as well as accepted ones, so a test can tell that one press ran the
    // check once.
    int exits = 0;

protected:
    void guardedFocusOutEvent(QFocusEvent *event) override
    {
        ++exits;
        // The base handling comes first, so the edit has finished losing the focus before the
        // focus is moved again or the check fails.
        Guarded::guardedFocusOutEvent(event);
        if (!refuse && next)
            next->setFocus();
        if (refuse) {
            // Has to happen before the throw, which leaves the function.
            if (keepFocus)
                setFocus();
            throw korva::Error(QStringLiteral("Fornecedor não cadastrado"));
        }
    }
};

// A report window whose handlers record their calls. A press is served inside a nested event
// loop, as report generation and the modal preview serve window messages; `during` runs in it.
class ReportForm : public TF_Print_Form5 {
public:
    using TF_Print_Form5::TF_Print_Form5;

    // What serve() recorded, one entry per handler run; the senders stand at the same positions in
    // the list below.
    QStringList calls;
    QList<QObject *> senders;
    // The field that had the focus when the handler ran; null means the press had already taken
    // the focus off.
    QWidget *focusedInHandler = nullptr;
    std::function<void()> during;
    bool fail = false;

    // The base handler goes first, as in a real derived window, because it takes the focus off the
    // field. If it throws, the call is not recorded, so an entry in the list means the press got
    // through.
    void B_VisualizaClick(QObject *sender) override
    {
        TF_Print_Form5::B_VisualizaClick(sender);
        serve(QStringLiteral("visualiza"), sender);
    }
    void B_ImprimeClick(QObject *sender) override
    {
        TF_Print_Form5::B_ImprimeClick(sender);
        serve(QStringLiteral("imprime"), sender);
    }
    void B_ExportarClick(QObject *sender) override
    {
        TF_Print_Form5::B_ExportarClick(sender);
        // Records the call like the other two handlers, so the tests can run unchanged over all
        // three buttons.
        serve(QStringLiteral("exportar"), sender);
    }
    // As a window that exports shows it.
    void mostrarExportar() { setToolButtonVisible(B_Exportar(), true); }

private:
    // Records before doing anything else, so a handler that fails afterwards still counts as
    // called.
    void serve(const QString &call, QObject *sender)
    {
        calls << call;
        senders << sender;
        focusedInHandler = focusWidget();
        if (during) {
            QEventLoop loop;
            // Both timers are due at once and are served in the order they were queued, so
            // `during` runs to its end before the loop quits. The outer press is still on the
            // stack all that time.
            QTimer::singleShot(0, this, during);
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (fail)
            throw korva::Error(QStringLiteral("Relatório falhou"));
    }
};

// A shown report window with two filter fields.
class PrintFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application.setExceptionHandler(
            [this](QObject *, const std::exception &failure) { failures << QString::fromUtf8(failure.what()); });
        form = application.createForm<ReportForm>();
        auto *layout = new QVBoxLayout(form->body());
        first = new CheckedEdit(form->body());
        second = new QLineEdit(form->body());
        layout->addWidget(first);
        layout->addWidget(second);
        form->show();
        form->activateWindow();
        // Without an active window the edits could not get the focus, and every focus check would
        // fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        first->setFocus();
        ASSERT_TRUE(first->hasFocus());
    }

    // Finds a button by its object name; a name that does not exist gives null.
    QToolButton *button(const char *name) { return form->findChild<QToolButton *>(QLatin1String(name)); }

    korva::ui::ModuleApplication application;
    QStringList failures;
    ReportForm *form = nullptr;
    CheckedEdit *first = nullptr;
    QLineEdit *second = nullptr;
};

TEST_F(PrintFormTest, TheToolbarCarriesItsNamesTextsAndHints)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatorio"));
    struct Expected {
        const char *name;
        QString caption;
        QString hint;
        bool visible;
    };
    for (const Expected &expected : {
             Expected{"B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", true},
             Expected{"B_Imprime", "&Imprime", "Imprimir o relatório", true},
             Expected{"B_Exportar", "E&xportar", "Exportar", false},
             Expected{"B_Envia", "&Envia", "Enviar E-mail", false},
             Expected{"B_Sair", "&Sair", "Fechar a janela", true},
         }) {
        SCOPED_TRACE(expected.name);
        const QToolButton *found = button(expected.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->text(), expected.caption);
        EXPECT_EQ(found->toolTip(), expected.hint);
        // isVisible() depends on the window being shown, which SetUp() has done. The two expected
        // as false are buttons the base window keeps hidden.
        EXPECT_EQ(found->isVisible(), expected.visible);
    }
    EXPECT_NE(form->findChild<QWidget *>(QStringLiteral("ToolButton1")), nullptr);
    const auto *dialog = form->findChild<QPrintDialog *>(QStringLiteral("PrintDialog1"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
}

TEST_F(PrintFormTest, TheToolbarFollowsTheModuleLanguage)
{
    struct Case {
        int language;
        QString title, visualiza, imprime, exportar, sair, visualizaHint, exportarHint, sairHint;
    };
    // Starts with 3 and ends with 1, whose texts are those the window opens with. So every round
    // has something to change, and the last one shows that the switch also works on the way back.
    for (const Case &c : {
             Case{3, "Report", "&View", "&Print", "Exp&ort", "E&xit", "View the report on video", "Export",
                  "Close the window"},
             Case{2, "Reporte", "&Ver", "&Imprime", "E&xportar", "&Salir", "Vea el informe en video", "Exportar",
                  "Cierre la ventana"},
             Case{1, "Relatorio", "&Visualiza", "&Imprime", "E&xportar", "&Sair", "Exibir o relatório em vídeo",
                  "Exportar", "Fechar a janela"},
         }) {
        SCOPED_TRACE(c.language);
        // The window is already open; its texts must change in place without being created again.
        application.languages().setActiveLanguage(c.language);
        EXPECT_EQ(form->windowTitle(), c.title);
        EXPECT_EQ(form->B_Visualiza()->text(), c.visualiza);
        EXPECT_EQ(form->B_Imprime()->text(), c.imprime);
        EXPECT_EQ(form->B_Exportar()->text(), c.exportar);
        EXPECT_EQ(form->B_Sair()->text(), c.sair);
        EXPECT_EQ(form->B_Visualiza()->toolTip(), c.visualizaHint);
        EXPECT_EQ(form->B_Exportar()->toolTip(), c.exportarHint);
        EXPECT_EQ(form->B_Sair()->toolTip(), c.sairHint);
    }

    // A window created after the switch starts in the active language.
    application.languages().setActiveLanguage(3);
    auto *later = application.createForm<TF_Print_Form5>();
    EXPECT_EQ(later->B_Imprime()->text(), QStringLiteral("&Print"));
}

// Each action button, its handler's record and the other button.
struct ActionCase {
    // The object name to click, the word serve() records for it, and a second button to press
    // while the first is being served.
    const char *button;
    const char *call;
    const char *other;
};

class ActionButtonTest : public PrintFormTest, public ::testing::WithParamInterface<ActionCase> {
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        // The export button is hidden by default and has to be shown before it can be clicked.
        form->mostrarExportar();
    }
};

TEST_P(ActionButtonTest, ASecondPressWhileTheFirstIsServedIsDropped)
{
    QToolButton *pressed = button(GetParam().button);
    QToolButton *other = button(GetParam().other);
    // Runs inside the handler of the first press and clicks both buttons, so the guard must cover
    // the whole toolbar and not just the button that took it.
    form->during = [&] {
        QTest::mouseClick(pressed, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
    };
    QTest::mouseClick(pressed, Qt::LeftButton);
    EXPECT_EQ(form->calls, QStringList{GetParam().call});
    ASSERT_EQ(form->senders.size(), 1);
    EXPECT_EQ(form->senders.front(), pressed);
    EXPECT_TRUE(failures.isEmpty());

    // Served: the next press runs again.
    form->during = nullptr;
    // Two records in total: this press and the first. The clicks made in between are lost, not put
    // off until later.
    QTest::mouseClick(pressed, Qt::LeftButton);
    EXPECT_EQ(form->calls, (QStringList{GetParam().call, GetParam().call}));
}

TEST_P(ActionButtonTest, AFailingHandlerReachesTheModuleAndReleasesTheGuard)
{
    QToolButton *pressed = button(GetParam().button);
    // The handler throws after recording its call, so the failed press counts among the two
    // expected at the end.
    form->fail = true;
    QTest::mouseClick(pressed, Qt::LeftButton);
    EXPECT_EQ(failures, QStringList{"Relatório falhou"});

    form->fail = false;
    // Would be dropped like a second press if the throw had left the guard taken.
    QTest::mouseClick(pressed, Qt::LeftButton);
    EXPECT_EQ(form->calls.size(), 2);
}

TEST_P(ActionButtonTest, TheFocusedFieldsExitCheckRunsBeforeTheHandler)
{
    QTest::keyClicks(first, QStringLiteral("12"));
    QTest::mouseClick(button(GetParam().button), Qt::LeftButton);
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(form->calls, QStringList{GetParam().call});
    // No field has the focus by the time the handler works, so whatever was typed has passed its
    // exit check.
    EXPECT_EQ(form->focusedInHandler, nullptr);
}

TEST_P(ActionButtonTest, AnAcceptedExitThatMovesTheFocusOnLetsThePressRun)
{
    // The accepted check puts the focus on another field. A press that took any focused field as a
    // refusal would stop here and need a second click.
    first->next = second;
    QTest::keyClicks(first, QStringLiteral("12"));
    QTest::mouseClick(button(GetParam().button), Qt::LeftButton);
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(form->calls, QStringList{GetParam().call}) << "one press is enough";
    EXPECT_TRUE(failures.isEmpty());
}

TEST_P(ActionButtonTest, ARefusedExitStopsThePress)
{
    first->refuse = true;
    QTest::mouseClick(button(GetParam().button), Qt::LeftButton);
    EXPECT_EQ(failures, QStringList{"Fornecedor não cadastrado"});
    EXPECT_TRUE(form->calls.isEmpty());
    // The user is left in the field that has to be corrected.
    EXPECT_TRUE(first->hasFocus());

    // The guard was never taken: once the field accepts, the press goes through.
    first->refuse = false;
    QTest::mouseClick(button(GetParam().button), Qt::LeftButton);
    EXPECT_EQ(form->calls, QStringList{GetParam().call});
}

TEST_P(ActionButtonTest, AnExitCheckThatFailsWithoutKeepingTheFocusStopsThePressToo)
{
    first->refuse = true;
    // The field no longer has the focus after failing, so the press cannot tell the refusal from
    // the focus; the failure itself has to stop it.
    first->keepFocus = false;
    QTest::mouseClick(button(GetParam().button), Qt::LeftButton);
    EXPECT_EQ(failures, QStringList{"Fornecedor não cadastrado"});
    EXPECT_TRUE(form->calls.isEmpty());
}

// Every button is pressed once and serves once as the other one, going round in a circle. The last
// argument names the runs after the button, for example B_Imprime.
INSTANTIATE_TEST_SUITE_P(Buttons, ActionButtonTest,
                         ::testing::Values(ActionCase{"B_Visualiza", "visualiza", "B_Imprime"},
                                           ActionCase{"B_Imprime", "imprime", "B_Exportar"},
                                           ActionCase{"B_Exportar", "exportar", "B_Visualiza"}),
                         [](const auto &info) { return std::string(info.param.button); });

TEST(PrintFormTemplate, WithoutItsOwnHandlerAPressOnlyTakesTheFocusOff)
{
    korva::ui::ModuleApplication application;
    QStringList failures;
    application.setExceptionHandler(
        [&](QObject *, const std::exception &failure) { failures << QString::fromUtf8(failure.what()); });
    // Uses the base window itself, without the recording subclass, to show what its own handlers
    // do.
    auto *form = application.createForm<TF_Print_Form5>();
    auto *edit = new CheckedEdit(form->body());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    edit->setFocus();
    for (QToolButton *pressed : {form->B_Visualiza(), form->B_Imprime()}) {
        // The press before has taken the focus off, so it is put back for each button; together
        // this makes the two exits expected below.
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(form->focusWidget(), nullptr);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(edit->exits, 2);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(PrintFormTest, EnterMovesToTheNextField)
{
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    // The window uses the Enter key for moving on before the edit can treat it as its own, so the
    // edit sends no signal.
    EXPECT_EQ(returnPressed.count(), 0);
    EXPECT_EQ(first->exits, 1);
    QTest::keyClicks(second, QStringLiteral("7"));
    EXPECT_EQ(second->text(), QStringLiteral("7"));
}

TEST_F(PrintFormTest, SairClosesTheWindowAndEscDoesNot)
{
    // Unlike the preview window, which Esc closes, this one has to ignore the key; a click on the
    // button closes it.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(form->B_Sair(), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PrintFormTest, ConfiguraShowsThePrintDialogModally)
{
    QWidget *shown = nullptr;
    // Queued first because the next call stays in the dialog until it is closed. Rejecting it here
    // is what lets the test go on.
    QTimer::singleShot(0, form, [&] {
        shown = QApplication::activeModalWidget();
        form->PrintDialog1()->reject();
    });
    form->B_ConfiguraClick(form);
    EXPECT_EQ(shown, form->PrintDialog1());
}

TEST_F(PrintFormTest, ThePrinterChosenAtConfiguraIsTheNextPrintsPrinter)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("escolhida.pdf"));
    {
        // Lives in a block of its own, so this answer is gone before the later print sets up
        // another one.
        korva::test::PrintAnswer answer(chosen);
        form->B_ConfiguraClick(form);
        ASSERT_TRUE(answer.dialogShown());
    }
    korva::reporting::Report report{QStringLiteral("titulo")};
    report.pageHeader.height = 10;
    report.pageHeader.add<korva::reporting::Label>("titulo", "Relação").geometry = QRectF(0, 0, 100, 5);
    // Without a dialog the print goes where Configura said; with one, the dialog offers it.
    korva::reporting::PrintJob job{.device = korva::reporting::PrintJob::Device::Printer, .printDialog = false};
    // With no dialog to ask, the job relies on the printer settings that Configura left behind,
    // and the pages land in the chosen file.
    ASSERT_TRUE(report.print(job));
    const QStringList pages = korva::test::pdfPageTexts(chosen);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QString::fromUtf8("Relação")));

    job.printDialog = true;
    korva::test::PrintAnswer cancel{QString()};
    // This time the dialog appears and is turned down, so nothing is printed and print() returns
    // false. What matters is the file it offered.
    EXPECT_FALSE(report.print(job));
    EXPECT_EQ(cancel.fileOffered(), chosen);
}

TEST_F(PrintFormTest, PreviewShowsTheReportModallyAndReleasesTheWindow)
{
    korva::reporting::Report report{QStringLiteral("titulo")};
    report.pageHeader.height = 10;
    report.pageHeader.add<korva::reporting::Label>("titulo", "Relação").geometry = QRectF(0, 0, 100, 5);
    // Turns null by itself when the window is destroyed, which makes the release visible without
    // touching a deleted object.
    QPointer<korva::forms::TF_Preview> shown;
    bool opened = false;
    QTimer::singleShot(0, form, [&] {
        // The cast gives null if some other window is the modal one, and `opened` then stays
        // false.
        shown = qobject_cast<korva::forms::TF_Preview *>(QApplication::activeModalWidget());
        opened = !shown.isNull();
        if (opened)
            shown->close();
    });
    // Blocks until the timer above has closed the preview, so the checks below look at the state
    // after the release.
    form->Preview(nullptr, report);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shown.isNull()) << "the preview window is released when it closes";
    EXPECT_EQ(form->findChild<korva::forms::TF_Preview *>(), nullptr);
}

} // namespace
