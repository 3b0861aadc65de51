/*
 * Drives the purchase report window with key presses and mouse clicks and checks what a user would
 * see: labels, focus, message boxes, lookups, the preview, the print dialog and exported files.
 * The fixture builds the window with its two lookup dialogs for each test. A press that opens a
 * modal window does not return until that window closes, so whatever has to act on the window is
 * set up before the press: a polling timer, a message box answer or a print answer. Tests with a
 * table of cases reuse one window for all rows, so each row first puts back the fields and labels
 * it depends on. A second fixture replaces the permission function that the report query calls, to
 * slow the query down and count its progress.
 */
#include "AnaliticoFixture.h"
#include "AnaliticoPdf.h"

#include "forms/NumEdit.h"
#include "forms/Preview.h"
#include "forms/RelatorioExportar.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Page.h"
#include "platform/reporting/PrintOutput.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoSql.h"
#include "report/RAnaliticoCompra.h"
#include "report/RadioGroup.h"
#include "support/MessageBoxes.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"
#include "support/WorkbookFacts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace korva::test {
namespace {

using forms::TNumEdit;

// Holds the window under test and its helpers. The form pointers come from the application in
// SetUp and are not deleted here.
class RAnaliticoCompraTest : public AnaliticoTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that whatever it prepares is in place before the forms
        // are created.
        AnaliticoTest::SetUp();
        pesquisa = application.createForm<TF_PesquisaGlobal>();
        pesquisa5 = application.createForm<TF_PesquisaGlobal5>();
        form = application.createForm<TF_RAnaliticoCompra>();
        // The tests keep the same two pointers, so they can tell by address which lookup dialog
        // has opened.
        form->setPesquisas(pesquisa, pesquisa5);
        form->show();
        QApplication::setActiveWindow(form);
        // Focus and key presses need an active window. A failed assertion in SetUp also skips the
        // test body, so no test types into an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // Types `code` into the field and leaves it with Tab.
    void digitar(TNumEdit *edit, const QString &code)
    {
        // A message box that has just closed may leave the window inactive offscreen.
        QApplication::setActiveWindow(form);
        edit->setFocus();
        // Lets pending focus events run before the text is selected, so that nothing done on
        // entering the field undoes the selection.
        QApplication::processEvents();
        edit->selectAll();
        // Deletes the selected old text by itself, so that an empty `code` really leaves the field
        // blank; keyClicks with no characters would keep what was there.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, code);
        // Leaving the field is what makes the window check the code. A refusal opens its message
        // box inside this call, so a caller that expects one must create its MessageBoxAnswer
        // before calling digitar.
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }

    // Runs `action` on the next modal window once it is shown (with `nome`, the next of that
    // name); a window that never comes fails the test, and one that `action` leaves open is
    // closed, so that nothing hangs.
    void quandoAbrir(std::function<void(QWidget *)> action, const QString &nome = {})
    {
        // The timer must outlive this method, which returns before the window opens, so it lives
        // on the heap, with the form as its parent in case it never fires.
        auto *timer = new QTimer(form);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        // Everything is captured by value because the locals are gone when the timer fires. What
        // `action` itself captured by reference must still exist then; it does as long as the
        // caller makes the blocking press in the same scope.
        QObject::connect(timer, &QTimer::timeout, form, [timer, started, nome, action = std::move(action)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && (nome.isEmpty() || modal->objectName() == nome)) {
                timer->deleteLater();
                // Stopped before `action` runs: the action may process events itself, and a timer
                // still ticking could run it a second time on the same window.
                timer->stop();
                action(modal);
                // Compares addresses only, so a window the action has already closed is not
                // touched.
                if (QApplication::activeModalWidget() == modal)
                    modal->close();
            } else if (started->elapsed() > 10000) {
                // The limit is 10 seconds from the call, not from the press. With a `nome`, a
                // modal window of another name does not count as found and the wait goes on until
                // the limit.
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no modal window opened";
            }
        });
        timer->start(10);
    }

    // Runs `press` and, when it opens the preview, reads its first page and closes it.
    std::optional<QStringList> previewDe(const std::function<void()> &press)
    {
        // Three outcomes: no value when no preview opened, an empty list when it opened but showed
        // no page, and otherwise the lines of its first page. Callers use the first to recognise a
        // refused report.
        std::optional<QStringList> firstPage;
        // A local timer is enough, since `press` returns after the preview is closed. It is
        // destroyed with the method, so the references captured below cannot outlive their
        // targets. Unlike quandoAbrir, a preview that never comes is no failure here.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            auto *preview = qobject_cast<forms::TF_Preview *>(QApplication::activeModalWidget());
            // Other modal windows, such as the message box of a refused code, are left to whoever
            // answers them, and the polling goes on.
            if (!preview || !preview->isVisible())
                return;
            // The wait on the next line processes events, so the timer has to be stopped first or
            // this handler could be entered again.
            watch.stop();
            // The page appears some time after the window does, so it is waited for rather than
            // read at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return preview->ppViewer1()->shownPage() != nullptr; }, 10000));
            if (const reporting::Page *page = preview->ppViewer1()->shownPage())
                firstPage = page->lines();
            else
                firstPage.emplace();
            // Closing the preview ends its modal loop and lets `press` return.
            preview->close();
        });
        watch.start(10);
        press();
        return firstPage;
    }

    ui::ModuleApplication application;
    TF_RAnaliticoCompra *form = nullptr;
    TF_PesquisaGlobal *pesquisa = nullptr;
    TF_PesquisaGlobal5 *pesquisa5 = nullptr;
};

// Fixes the state before any input: today in both dates, the first of three companies, and no
// filter set.
TEST_P(RAnaliticoCompraTest, StartsWithItsDefaults)
{
    EXPECT_EQ(form->objectName(), "F_RAnaliticoCompra");
    EXPECT_EQ(form->windowTitle(), "Relatório Analítico de Entradas");
    EXPECT_EQ(form->AdrockDateTimeEdit1()->date(), QDate::currentDate());
    EXPECT_EQ(form->AdrockDateTimeEdit2()->date(), QDate::currentDate());
    EXPECT_EQ(form->DBLookupComboEmpresa()->currentText(), "( 01) Alfa Comercio Ltda");
    EXPECT_EQ(form->DBLookupComboEmpresa()->count(), 3);
    EXPECT_EQ(form->empresaSelecionada(), 1);
    for (QLabel *label : {form->Label_Fornecedor(), form->Label_Familia(), form->Label_Grupo(), form->Label_Material(),
                          form->Label_Categoria()})
        EXPECT_EQ(label->text(), "< Todos >") << label->objectName().toStdString();
    // Checked apart from the loop because the currency label uses the feminine "Todas".
    EXPECT_EQ(form->lblDescMoeda()->text(), "< Todas >");
    // Indexes count from 0, so the third option is chosen here and the fourth in the grouping
    // below.
    EXPECT_EQ(form->cxRadioGroup1()->itemIndex(), 2);
    EXPECT_EQ(form->cxRGQuebra()->itemIndex(), 3);
    EXPECT_EQ(form->cxRGQuebra()->title(), "Agrupar por: ");
    EXPECT_TRUE(form->CHK_Suprimir()->isChecked());
    EXPECT_EQ(form->CHK_Suprimir()->text(), "Suprimir Valores Repetidos no Relatório");
    EXPECT_TRUE(form->Edit_Grupo()->isEnabled());
    // Empty code fields show nothing; the currency box shows its 0.
    for (forms::TNumEdit *edit : {form->Edit_Fornecedor(), form->Edit_Familia(), form->Edit_Grupo(),
                                  form->Edit_Material(), form->Edit_Categoria()}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        EXPECT_EQ(edit->unfocusedText(), "") << edit->objectName().toStdString();
    }
    EXPECT_EQ(form->edtMoeda()->unfocusedText(), "0");

    // Tab order, from the company box to the check box.
    const QStringList order = {"DBLookupComboEmpresa", "AdrockDateTimeEdit1", "AdrockDateTimeEdit2",
                               "Edit_Fornecedor",      "Edit_Familia",        "Edit_Grupo",
                               "Edit_Material",        "Edit_Categoria",      "edtMoeda"};
    // The walk begins on the first name of the list, which is why the loop starts at 1.
    QWidget *w = form->DBLookupComboEmpresa();
    for (qsizetype i = 1; i < order.size(); ++i) {
        w = w->nextInFocusChain();
        // The focus chain also holds widgets that are no tab stops of their own, such as the line
        // edit inside a date box, which Qt names with a "qt_" prefix. These are skipped, as are
        // widgets without a name or that Tab does not reach.
        while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName(), order[i]);
    }
}

// The fields are filled in one go, each check building on the ones before: group 1 is TINTAS
// because family 2 was chosen just above it.
TEST_P(RAnaliticoCompraTest, ACodeTypedAndLeftShowsItsName)
{
    digitar(form->Edit_Fornecedor(), "10");
    EXPECT_EQ(form->Label_Fornecedor()->text(), "ACME PECAS LTDA");
    // The Tab of digitar has moved on, which shows that an accepted code does not hold the focus.
    EXPECT_EQ(form->focusWidget(), form->Edit_Familia());

    digitar(form->Edit_Familia(), "2");
    EXPECT_EQ(form->Label_Familia()->text(), "QUIMICOS");
    EXPECT_EQ(form->focusWidget(), form->Edit_Grupo()) << "a family found moves on to the group";
    digitar(form->Edit_Grupo(), "1");
    EXPECT_EQ(form->Label_Grupo()->text(), "TINTAS");
    digitar(form->Edit_Material(), "200");
    EXPECT_EQ(form->Label_Material()->text(), "TINTA ACRILICA");
    digitar(form->Edit_Categoria(), "2");
    EXPECT_EQ(form->Label_Categoria()->text(), "DIRETORIA");
    digitar(form->Edit_Categoria(), "4");
    EXPECT_EQ(form->Label_Categoria()->text(), "DESATIVADA") << "a flag other than 1 needs no permission";
    digitar(form->edtMoeda(), "3");
    EXPECT_EQ(form->lblDescMoeda()->text(), "Euro");
    {
        // A currency of 0 means no filter, so leaving the field with it has to reset the label
        // without reporting an unknown code.
        const auto noBox = MessageBoxAnswer::none();
        digitar(form->edtMoeda(), "0");
    }
    EXPECT_EQ(form->lblDescMoeda()->text(), "< Todas >");
    // An emptied field is likewise valid and takes the label back from the supplier's name to all.
    digitar(form->Edit_Fornecedor(), "");
    EXPECT_EQ(form->Label_Fornecedor()->text(), "< Todos >");
}

TEST_P(RAnaliticoCompraTest, CodesThatDoNotExistAreReportedAndStay)
{
    // `all` is the label text for no filter and `caption` the title of the message box. The
    // currency row needs both of its own: "< Todas >", and "Error" in place of the window's title.
    struct Case {
        TNumEdit *edit;
        QLabel *label;
        const char *code;
        const char *message;
        const char *all;
        const char *caption;
    };
    const char *title = "Relatório Analítico de Entradas";
    // The ten digits of 9999999999 exceed a 32-bit integer, whose largest signed value is
    // 2147483647. Such a code must end in the ordinary not-found message and keep its value, just
    // like the 77 above it.
    const Case cases[] = {
        {form->Edit_Fornecedor(), form->Label_Fornecedor(), "77", "O Fornecedor informado não foi encontrado!",
         "< Todos >", title},
        {form->Edit_Fornecedor(), form->Label_Fornecedor(), "9999999999", "O Fornecedor informado não foi encontrado!",
         "< Todos >", title},
        {form->Edit_Grupo(), form->Label_Grupo(), "9", "O Grupo informado não foi encontrado!", "< Todos >", title},
        {form->Edit_Material(), form->Label_Material(), "999", "O Material informado não foi encontrado!", "< Todos >",
         title},
        {form->Edit_Categoria(), form->Label_Categoria(), "99", "A Categoria informada não foi encontrada!",
         "< Todos >", title},
        {form->edtMoeda(), form->lblDescMoeda(), "77", "O Indice informado não foi encontrado!", "< Todas >", "Error"},
    };
    for (const Case &c : cases) {
        c.label->setText("anterior");
        MessageBoxAnswer answer;
        digitar(c.edit, c.code);
        EXPECT_EQ(answer.text(), c.message);
        EXPECT_EQ(answer.icon(), QMessageBox::Critical);
        EXPECT_EQ(answer.caption(), c.caption);
        EXPECT_EQ(c.label->text(), c.all);
        // Tab had already moved on, so the refusal must bring the focus back to the field.
        EXPECT_EQ(form->focusWidget(), c.edit) << c.message;
        EXPECT_EQ(c.edit->Value(), QString::fromUtf8(c.code).toDouble()) << "the typed code stays";
        // Clears the refused code without leaving the field. Otherwise the next row, by moving the
        // focus elsewhere, would have it checked again and get a second message.
        c.edit->clear();
        c.label->setText(c.all);
    }
}

// Follows the group through three states of the family: emptied, found and not found. Emptying and
// not finding both disable the group, but they treat its code differently.
TEST_P(RAnaliticoCompraTest, TheFamilyCheckEnablesAndResetsTheGroup)
{
    // Clearing the family disables the group and keeps its code.
    form->Edit_Grupo()->setValue(2);
    digitar(form->Edit_Familia(), "");
    EXPECT_FALSE(form->Edit_Grupo()->isEnabled());
    EXPECT_FALSE(form->b_grupo()->isEnabled());
    EXPECT_EQ(form->Edit_Grupo()->Value(), 2);

    // A family that is found enables both the group's field and its lookup button, and the next
    // code is looked up within family 1.
    digitar(form->Edit_Familia(), "1");
    EXPECT_TRUE(form->Edit_Grupo()->isEnabled());
    EXPECT_TRUE(form->b_grupo()->isEnabled());
    digitar(form->Edit_Grupo(), "2");
    EXPECT_EQ(form->Label_Grupo()->text(), "PORCAS");

    // A family that does not exist: the group code goes back to 0 and all.
    MessageBoxAnswer answer;
    // Before this the group holds 2. Where the emptied family kept that code, the unknown one sets
    // it to 0, while the refused 9 itself stays in the family field with the focus.
    digitar(form->Edit_Familia(), "9");
    EXPECT_EQ(answer.text(), "A Familia informada não foi encontrada!");
    EXPECT_EQ(form->Edit_Grupo()->Value(), 0);
    EXPECT_EQ(form->Label_Grupo()->text(), "< Todos >");
    EXPECT_FALSE(form->Edit_Grupo()->isEnabled());
    EXPECT_EQ(form->Label_Familia()->text(), "< Todos >");
    EXPECT_EQ(form->Edit_Familia()->Value(), 9);
    EXPECT_EQ(form->focusWidget(), form->Edit_Familia());
}

// Looks up the same codes with and against their family: group 2 and material 101 belong to family
// 1, so under family 2 neither is found. With no family the group is still found by its code
// alone.
TEST_P(RAnaliticoCompraTest, GroupsAndMaterialsAreLookedUpWithinTheChosenFamily)
{
    struct Case {
        const char *familia;
        TNumEdit *edit;
        const char *code;
        QLabel *label;
        const char *expected; // nullptr: not found
    };
    const Case cases[] = {
        {"", form->Edit_Grupo(), "2", form->Label_Grupo(), "PORCAS"},
        {"2", form->Edit_Grupo(), "2", form->Label_Grupo(), nullptr},
        {"1", form->Edit_Material(), "101", form->Label_Material(), "PORCA M6"},
        {"2", form->Edit_Material(), "101", form->Label_Material(), nullptr},
    };
    for (const Case &c : cases) {
        // Set from code rather than typed and left, so that the family's own check does not
        // interfere and the lookup of the second field is tested alone.
        form->Edit_Familia()->setText(c.familia);
        // The family check disables the group when the family is empty, yet the first row needs to
        // type a group with no family, and a disabled field takes no typing.
        form->Edit_Grupo()->setEnabled(true);
        form->Edit_Grupo()->clear();
        // An answer exists only for rows that expect a message box.
        std::optional<MessageBoxAnswer> answer;
        if (!c.expected)
            answer.emplace();
        digitar(c.edit, c.code);
        EXPECT_EQ(c.label->text(), c.expected ? c.expected : "< Todos >") << c.familia << "/" << c.code;
        // The ending is shared by the group and material messages, which differ in the word before
        // it.
        if (answer) {
            EXPECT_TRUE(answer->text().endsWith("não foi encontrado!"));
        }
        // Keeps a refused code from being checked again when the next row takes the focus away.
        c.edit->clear();
    }
}

// A forbidden category differs from an unknown one: the box is informational, not critical, and
// the label keeps "antes" instead of going back to all. The focus returns to the field in both
// cases.
TEST_P(RAnaliticoCompraTest, ACategoryTheUserMayNotSeeIsRefusedSilentlyAfterItsMessage)
{
    form->Label_Categoria()->setText("antes");
    MessageBoxAnswer answer;
    digitar(form->Edit_Categoria(), "3");
    EXPECT_EQ(answer.text(), "Usuário sem permissão para visualizar Entradas efetuadas na categoria selecionada!");
    EXPECT_EQ(answer.icon(), QMessageBox::Information);
    EXPECT_EQ(form->Label_Categoria()->text(), "antes");
    EXPECT_EQ(form->focusWidget(), form->Edit_Categoria());
}

// A lookup and a message box open over the report window, wherever it is, not where their
// hidden parent sits.
TEST_P(RAnaliticoCompraTest, LookupsAndMessagesOpenOverTheReportWindow)
{
    // Moves the window away from where it first opened, so that a dialog placed without regard to
    // it is unlikely to pass by chance.
    form->move(320, 240);
    QApplication::processEvents();
    const QPoint centre = form->frameGeometry().center();
    QPoint lookup;
    // The position has to be read while the dialog is open. The reference to `lookup` is valid
    // because the F3 press below returns only after Esc has closed the dialog.
    quandoAbrir([&](QWidget *modal) {
        lookup = modal->frameGeometry().center();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    form->Edit_Fornecedor()->setFocus();
    QTest::keyClick(form->Edit_Fornecedor(), Qt::Key_F3);
    // The length is the horizontal plus the vertical distance in pixels, so being off by 2 and 2
    // passes and by 3 and 2 fails. This leaves room for rounding when a centre is halved.
    EXPECT_LE((lookup - centre).manhattanLength(), 4) << lookup.x() << "," << lookup.y();

    MessageBoxAnswer answer;
    digitar(form->Edit_Fornecedor(), "77");
    EXPECT_EQ(answer.text(), "O Fornecedor informado não foi encontrado!");
    const QPoint box = answer.frame().center();
    EXPECT_LE((box - centre).manhattanLength(), 4) << box.x() << "," << box.y();
}

// Family, supplier and category share one lookup dialog and differ in the SQL the window gives it.
// That SQL is therefore read from the open dialog and compared with the expected lines.
TEST_P(RAnaliticoCompraTest, F3OpensTheFieldsLookup)
{
    // `modifiers` is held down together with F3, and the rows show that Shift or Ctrl does not
    // stop the lookup.
    struct Case {
        TNumEdit *edit;
        QStringList lines;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {form->Edit_Familia(), report::sql::pesquisaFamilia(), Qt::NoModifier},
        {form->Edit_Fornecedor(), report::sql::pesquisaFornecedor(), Qt::ShiftModifier},
        {form->Edit_Categoria(), report::sql::pesquisaCategoria(), Qt::ControlModifier},
    };
    for (const Case &c : cases) {
        c.edit->setFocus();
        QStringList seen;
        bool opened = false;
        quandoAbrir([&](QWidget *modal) {
            // Assigned inside the action, so it stays false when no dialog opens.
            opened = modal == pesquisa;
            seen = pesquisa->Query().sql();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::keyClick(c.edit, Qt::Key_F3, c.modifiers);
        EXPECT_TRUE(opened);
        EXPECT_EQ(seen, c.lines);
        EXPECT_EQ(c.edit->Value(), 0) << "cancelling changes nothing";
    }
    EXPECT_EQ(form->Label_Familia()->text(), "< Todos >");

    // Choosing fills the code and its name at once.
    form->Edit_Familia()->setFocus();
    // OK is pressed without picking a row, which accepts the one the dialog has current.
    quandoAbrir([this](QWidget *) {
        auto *ok = pesquisa->findChild<QToolButton *>("B_OK");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::keyClick(form->Edit_Familia(), Qt::Key_F3);
    const double chosen = form->Edit_Familia()->Value();
    // Does not assume which family is listed first: either code will do, but the name below has to
    // belong to it.
    EXPECT_TRUE(chosen == 1 || chosen == 2);
    EXPECT_EQ(form->Label_Familia()->text(), chosen == 1 ? "FERRAGENS" : "QUIMICOS");
}

// The group lookup lists the groups of the chosen family, the material lookup the materials of
// the chosen family and group (0: any), the currency lookup every index; a row chosen with the
// keyboard or a double click fills the code and its name at once.
TEST_P(RAnaliticoCompraTest, GroupMaterialAndCurrencyLookupsFollowTheFiltersAndFillTheChoice)
{
    using Type = db::Param::Type;
    // One parameter expected in the lookup's query. The type is checked along with the value,
    // since the group lookup binds its family as a float and the material lookup binds integers.
    struct Bound {
        const char *name;
        Type type;
        double value;
    };
    // Chooses a row in the open dialog; the search box has the focus when the dialog shows.
    using Escolha = std::function<void(QLineEdit * words, QTableView * grid)>;
    // Enter in the search box lists every row and moves to the grid; Down to the row, Enter.
    auto linhaPeloTeclado = [](int row) -> Escolha {
        // `row` counts from 0 and is also the number of Down presses: 0 accepts the first row, 1
        // the second. This relies on the grid starting at its first row.
        return [row](QLineEdit *words, QTableView *grid) {
            QTest::keyClick(words, Qt::Key_Return);
            // A failed assertion leaves only this function; quandoAbrir then closes the dialog, so
            // the test goes on without hanging.
            ASSERT_TRUE(grid->hasFocus());
            for (int i = 0; i < row; ++i)
                QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        };
    };
    // A word that finds one row only accepts it at once.
    auto palavraUnica = [](const char *word) -> Escolha {
        // "eur" in lower case must find "Euro", so the row that uses it also shows that the search
        // ignores case.
        return [word](QLineEdit *words, QTableView *) {
            QTest::keyClicks(words, QString::fromUtf8(word));
            QTest::keyClick(words, Qt::Key_Return);
        };
    };
    auto duploClique = [](int row) -> Escolha {
        return [row](QLineEdit *, QTableView *grid) {
            // An item view receives its mouse events on the viewport, and visualRect gives the
            // cell in the viewport's coordinates. Column 1 is clicked, next to the code in column
            // 0.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(row, 1)).center());
        };
    };
    struct Case {
        const char *familia; // typed before the lookup, and the group's code while a family is chosen
        const char *grupo;
        TNumEdit *edit;
        QToolButton *button; // clicked; nullptr: F3 in the field
        QStringList codes;   // listed when the dialog opens
        std::vector<Bound> bound;
        Escolha escolha;
        double code;
        QLabel *label;
        const char *nome;
    };
    // For example, the row with neither family nor group binds 0 for both and lists 100, 101 and
    // 200; two Down presses from 100 reach 200, whose code and name must then be in the window. A
    // lookup with a family lists that family's rows only, and the currency rows bind nothing, even
    // with a family and a group set.
    const Case cases[] = {
        {"1",
         "",
         form->Edit_Grupo(),
         nullptr,
         {"1", "2"},
         {{"Familia", Type::Float, 1}},
         linhaPeloTeclado(1),
         2,
         form->Label_Grupo(),
         "PORCAS"},
        // Group 1 of family 2, not PARAFUSOS (group 1 of family 1).
        {"2",
         "",
         form->Edit_Grupo(),
         form->b_grupo(),
         {"1"},
         {{"Familia", Type::Float, 2}},
         duploClique(0),
         1,
         form->Label_Grupo(),
         "TINTAS"},
        {"1",
         "2",
         form->Edit_Material(),
         nullptr,
         {"101"},
         {{"codigo_familia", Type::Integer, 1}, {"codigo_grupo", Type::Integer, 2}},
         duploClique(0),
         101,
         form->Label_Material(),
         "PORCA M6"},
        {"2",
         "",
         form->Edit_Material(),
         form->b_material(),
         {"200"},
         {{"codigo_familia", Type::Integer, 2}, {"codigo_grupo", Type::Integer, 0}},
         linhaPeloTeclado(0),
         200,
         form->Label_Material(),
         "TINTA ACRILICA"},
        {"",
         "",
         form->Edit_Material(),
         nullptr,
         {"100", "101", "200"},
         {{"codigo_familia", Type::Integer, 0}, {"codigo_grupo", Type::Integer, 0}},
         linhaPeloTeclado(2),
         200,
         form->Label_Material(),
         "TINTA ACRILICA"},
        {"1",
         "2",
         form->edtMoeda(),
         nullptr,
         {"1", "2", "3"},
         {},
         palavraUnica("eur"),
         3,
         form->lblDescMoeda(),
         "Euro"},
        {"1",
         "2",
         form->edtMoeda(),
         form->btnMoeda(),
         {"1", "2", "3"},
         {},
         duploClique(1),
         2,
         form->lblDescMoeda(),
         "Dolar Americano"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.familia + "/" + c.grupo);
        const auto noBox = MessageBoxAnswer::none();
        // The group takes a code only while a family is chosen.
        digitar(form->Edit_Familia(), QStringLiteral("1"));
        // Typed while family 1 is in place, even for rows that end with no family, because
        // emptying the family disables the group. The row's real family follows and, when it is
        // empty, leaves the group's code as typed.
        digitar(form->Edit_Grupo(), QString::fromUtf8(c.grupo));
        digitar(form->Edit_Familia(), QString::fromUtf8(c.familia));
        // A marker, so that the name found later must have been written by the choice.
        c.label->setText("antes");
        QApplication::setActiveWindow(form);

        QString opened;
        QStringList codes;
        quandoAbrir([&](QWidget *modal) {
            // Until the dialog is active its search box cannot hold the focus, and the keys that
            // make the choice would go astray.
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
            opened = modal->objectName();
            auto *grid = modal->findChild<QTableView *>(QStringLiteral("DBGrid1"));
            ASSERT_NE(grid, nullptr);
            // Read before anything is searched, so these are the rows that the dialog lists on
            // opening.
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                codes << grid->model()->index(row, 0).data().toString();
            // The two dialogs are separate classes, each with its own query.
            db::Query &query = modal == pesquisa ? pesquisa->Query() : pesquisa5->Query();
            for (const Bound &b : c.bound) {
                const db::Param *param = query.findParam(QString::fromUtf8(b.name));
                ASSERT_NE(param, nullptr) << b.name;
                EXPECT_EQ(param->type(), b.type) << b.name;
                EXPECT_EQ(param->value().toDouble(), b.value) << b.name;
            }
            auto *words = modal->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            ASSERT_NE(words, nullptr);
            // The keys of the choice start in the search box, so its focus is awaited for up to 5
            // seconds.
            ASSERT_TRUE(QTest::qWaitFor([&] { return words->hasFocus(); }, 5000));
            c.escolha(words, grid);
        });
        // Both ways of opening the lookup have to lead to the same result.
        if (c.button) {
            QTest::mouseClick(c.button, Qt::LeftButton);
        } else {
            c.edit->setFocus();
            QTest::keyClick(c.edit, Qt::Key_F3);
        }
        // The currency has a dialog of its own; groups and materials share the other one.
        EXPECT_EQ(opened, c.edit == form->edtMoeda() ? "F_PesquisaGlobal5" : "F_PesquisaGlobal");
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(c.edit->Value(), c.code);
        EXPECT_EQ(c.label->text().toStdString(), c.nome);
        EXPECT_EQ(form->focusWidget(), c.edit) << "filled before the focus leaves the field";
        // Leaves nothing for the next filters to refuse.
        c.edit->clear();
    }
}

// A date is typed however its box was reached: after a click in a section the digits fill it and
// the sections after it; after Ctrl+A they fill the whole date from the day.
TEST_P(RAnaliticoCompraTest, ADateIsTypedAfterAClickAsAfterTab)
{
    // A click at the middle of character `index` of the box's text.
    const auto clique = [](QDateEdit *box, int index) {
        // The date box edits its text in an inner line edit, which is where a click has to land to
        // choose a section.
        QLineEdit *text = box->findChild<QLineEdit *>();
        const QFontMetrics metrics(text->font());
        // The click goes to the width of the text before the character plus half the character's
        // own. For index 4 that is four characters and half of the fifth, which falls in the
        // month.
        const int before = metrics.horizontalAdvance(text->text().left(index));
        const int x = text->contentsRect().left() + text->textMargins().left() + 2 + before +
                      metrics.horizontalAdvance(text->text().at(index)) / 2;
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, text->height() / 2));
    };
    // Each row starts from 18 December 2026, and sections that are not typed keep that date's
    // parts. Clicking the day and typing 0503 fills day 05, moves on to month 03 and leaves the
    // year, giving 5 March 2026; 07 in the month gives 18 July 2026.
    const struct {
        const char *what;
        int index; // clicked character; -1: Ctrl+A
        const char *typed;
        QDate date;
    } cases[] = {
        {"day", 0, "01012024", QDate(2024, 1, 1)},
        {"day, second digit", 1, "0503", QDate(2026, 3, 5)},
        {"month", 4, "07", QDate(2026, 7, 18)},
        {"year", 8, "2023", QDate(2023, 12, 18)},
        {"whole date", -1, "15032024", QDate(2024, 3, 15)},
    };
    for (QDateEdit *box : {form->AdrockDateTimeEdit1(), form->AdrockDateTimeEdit2()}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + c.what);
            // Set again for each row, since the row before has changed the date. Day 18 exists in
            // each month, so typing a month cannot force the day to change.
            box->setDate(QDate(2026, 12, 18));
            QApplication::setActiveWindow(form);
            if (c.index >= 0) {
                clique(box, c.index);
            } else {
                // The click first puts the cursor in the month, so the row shows that after Ctrl+A
                // typing starts at the day wherever the cursor was.
                clique(box, 4);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            }
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClicks(box, QString::fromUtf8(c.typed));
            EXPECT_EQ(box->date(), c.date) << box->text().toStdString();
        }
    }
}

TEST_P(RAnaliticoCompraTest, VisualizaOpensThePreviewOnItsFirstPage)
{
    form->AdrockDateTimeEdit1()->setDate(QDate(2024, 3, 1));
    form->AdrockDateTimeEdit2()->setDate(QDate(2024, 3, 31));
    // Index 0 groups by supplier, which the "(Fornecedor)" in the expected title confirms.
    form->cxRGQuebra()->setItemIndex(0);
    form->CHK_Suprimir()->setFocus();
    QStringList firstPage;
    QString previewName;
    quandoAbrir([&](QWidget *modal) {
        auto *preview = qobject_cast<forms::TF_Preview *>(modal);
        // Any other window leaves `previewName` empty and is closed by quandoAbrir, so the test
        // reports the missing preview instead of hanging.
        if (!preview)
            return;
        previewName = preview->objectName();
        // The page box generates the report once it has the focus.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->ppViewer1()->shownPage() != nullptr; }, 10000));
        if (const reporting::Page *page = preview->ppViewer1()->shownPage())
            firstPage = page->lines();
        preview->close();
    });
    // Returns once the preview has closed, so the values set by the action can be read directly
    // below.
    QTest::mouseClick(form->B_Visualiza(), Qt::LeftButton);
    EXPECT_FALSE(previewName.isEmpty()) << "no preview window";
    ASSERT_FALSE(firstPage.isEmpty());
    EXPECT_TRUE(firstPage.contains("Relatório Analítico de Entradas (Fornecedor)"));
    EXPECT_TRUE(firstPage.contains("ACME PECAS LTDA"));
    EXPECT_TRUE(firstPage.contains("Página:"));
    EXPECT_TRUE(form->isVisible());
}

// The code is typed but not left before the press, so the press itself has to get it checked: an
// accepted code runs the report with that filter, a refused one gives its message and no preview.
TEST_P(RAnaliticoCompraTest, APressRightAfterACodeChecksItAndRunsTheReport)
{
    filtrarMarco(*form);
    form->cxRGQuebra()->setItemIndex(0);
    auto clique = [this] { QTest::mouseClick(form->B_Visualiza(), Qt::LeftButton); };
    // The mnemonic clicks the button a moment later, as a click that shows itself.
    auto altV = [this] {
        // The key goes to whichever widget has the focus, here the code field, as when a user
        // presses Alt+V while still in it.
        bool clicked = false;
        const auto connection = QObject::connect(form->B_Visualiza(), &QToolButton::clicked, [&] { clicked = true; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        // The wait processes events, and it is there that the delayed click and the preview it
        // opens take place.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 5000));
        // The connection refers to a local variable, so it must not outlive this call.
        QObject::disconnect(connection);
    };
    struct Case {
        const char *familia; // typed and left first, when set
        TNumEdit *edit;
        const char *code;
        std::function<void()> press;
        const char *name; // on page 1 ("": not in the header); nullptr: refused with `message`
        const char *message;
    };
    // The group row needs family 1 typed and left first, since a group takes a code only with a
    // family chosen. The last two rows cover both refusals: a code that does not exist and a
    // category without permission.
    const Case cases[] = {
        {nullptr, form->Edit_Familia(), "1", clique, "FERRAGENS", nullptr},
        {nullptr, form->Edit_Familia(), "1", altV, "FERRAGENS", nullptr},
        {"1", form->Edit_Grupo(), "2", clique, "PORCAS", nullptr},
        {nullptr, form->Edit_Material(), "101", clique, "PORCA M6", nullptr},
        {nullptr, form->Edit_Fornecedor(), "20", altV, "BRAVO METAIS SA", nullptr},
        {nullptr, form->Edit_Categoria(), "1", clique, "COMPRAS GERAIS", nullptr},
        {nullptr, form->edtMoeda(), "2", clique, "", nullptr},
        {nullptr, form->Edit_Fornecedor(), "77", clique, nullptr, "O Fornecedor informado não foi encontrado!"},
        {nullptr, form->Edit_Categoria(), "3", altV, nullptr,
         "Usuário sem permissão para visualizar Entradas efetuadas na categoria selecionada!"},
    };
    for (const Case &c : cases) {
        // Empties every code from earlier rows, refused ones included, so that the row's own code
        // is the one filter the press has to check besides its family.
        for (TNumEdit *edit : {form->Edit_Familia(), form->Edit_Grupo(), form->Edit_Material(), form->Edit_Fornecedor(),
                               form->Edit_Categoria(), form->edtMoeda()})
            edit->clear();
        if (c.familia)
            digitar(form->Edit_Familia(), QString::fromUtf8(c.familia));
        QApplication::setActiveWindow(form);
        QTest::mouseClick(c.edit, Qt::LeftButton);
        QTest::keyClicks(c.edit, QString::fromUtf8(c.code));
        // Proves that the field still has the focus, so the code has not been checked by leaving
        // it.
        ASSERT_EQ(QApplication::focusWidget(), c.edit);
        std::optional<MessageBoxAnswer> answer;
        if (c.message)
            answer.emplace();
        const std::optional<QStringList> page = previewDe(c.press);
        if (c.name) {
            ASSERT_TRUE(page.has_value()) << c.edit->objectName().toStdString() << " " << c.code << ": no report";
            // An empty name, as in the currency row, asks only that the report appears.
            if (*c.name) {
                EXPECT_TRUE(page->contains(QString::fromUtf8(c.name)))
                    << c.edit->objectName().toStdString() << " " << c.code;
            }
        } else {
            EXPECT_FALSE(page.has_value()) << c.edit->objectName().toStdString() << " " << c.code;
            EXPECT_EQ(answer->text(), QString::fromUtf8(c.message));
            EXPECT_EQ(form->focusWidget(), c.edit);
        }
    }
    // The name dates from the row with currency 2. The later rows clear the field without leaving
    // it, so the label still shows that the press had the currency checked too.
    EXPECT_EQ(form->lblDescMoeda()->text(), "Dolar Americano");
}

TEST_P(RAnaliticoCompraTest, ImprimeShowsThePrintDialogAndCancellingPrintsNothing)
{
    filtrarMarco(*form);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    {
        // Gives the printer an output file in advance: the dialog must offer that name, and a
        // press that printed in spite of the cancel would leave the file behind for the check
        // below.
        reporting::currentPrinter().setOutputFileName(file);
        const auto noBox = MessageBoxAnswer::none();
        // An empty name stands for cancelling the dialog. The block ends this answer before the
        // next one, which accepts, is created.
        test::PrintAnswer cancel{QString()};
        QTest::mouseClick(form->B_Imprime(), Qt::LeftButton);
        EXPECT_TRUE(cancel.dialogShown());
        EXPECT_EQ(cancel.fileOffered(), file);
    }
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing printed";
    // The window is as it was: the next press prints.
    test::PrintAnswer print(file);
    QApplication::setActiveWindow(form);
    QTest::mouseClick(form->B_Imprime(), Qt::LeftButton);
    const QStringList pages = test::pdfPageTexts(file);
    // Checked first, because taking the first page of an empty list is not allowed.
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.first().contains("Relatório Analítico de Entradas"));
}

// PERMISSAO_EMPRESA, which the report query calls on every row, made slow (each call waits
// `pausa` seconds) and counted: 1 for every company.
struct PermissaoLenta {
    // Atomic, so that the function can count on whichever thread runs the query while the test
    // reads the count or changes the pause.
    std::atomic<int> chamadas{0};
    std::atomic<double> pausa{0};
};

// The connection holds its own reference, dropped when it closes or the function is replaced.
void permissaoLenta(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The user data is a pointer to a shared pointer on the heap, not to the counter itself; it is
    // used by reference, with no need for another copy.
    const auto &lenta = *static_cast<std::shared_ptr<PermissaoLenta> *>(sqlite3_user_data(ctx));
    // Counted before the sleep, so that a call interrupted by a cancel is included.
    ++lenta->chamadas;
    std::this_thread::sleep_for(std::chrono::duration<double>(lenta->pausa.load()));
    sqlite3_result_int(ctx, 1);
}

void soltarPermissaoLenta(void *lenta)
{
    // SQLite calls this with the registered user data. Taking ownership deletes the heap copy and
    // so drops one reference, while the fixture's own keeps the counter alive.
    std::unique_ptr<std::shared_ptr<PermissaoLenta>> owned(static_cast<std::shared_ptr<PermissaoLenta> *>(lenta));
}

// Fills the export dialog as a user does: the workbook under "Excel" (declining to see it), then
// "PDF" chosen with the arrow key and saved under another name; Esc closes it.
void exportarNoDialogo(QWidget *modal, const QString &planilha, const QString &pdf)
{
    auto *dialogo = qobject_cast<forms::TF_RelatorioExportar *>(modal);
    // On failure this returns with the window still open, and quandoAbrir closes it.
    ASSERT_NE(dialogo, nullptr) << "not the export dialog: " << modal->objectName().toStdString();
    QComboBox *formato = dialogo->cxComboFormaExportar();
    EXPECT_EQ(formato->currentText(), "Excel");
    QTest::mouseClick(dialogo->caminho(), Qt::LeftButton);
    QTest::keyClicks(dialogo->caminho(), planilha);
    {
        // The box opens inside the click, so its answer is created first. The inner block ends it
        // before the PDF export needs another.
        MessageBoxAnswer visualizar(QMessageBox::No);
        QTest::mouseClick(dialogo->B_Localiza(), Qt::LeftButton);
        EXPECT_EQ(visualizar.text(), "Exportação concluída! \r\nDeseja visualizar a planilha?");
    }
    QTest::mouseClick(formato->lineEdit(), Qt::LeftButton);
    QTest::keyClick(formato->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(formato->currentText(), "PDF");
    QTest::mouseClick(dialogo->caminho(), Qt::LeftButton);
    // Selects the workbook's path, so that typing replaces it instead of adding to it.
    QTest::keyClick(dialogo->caminho(), Qt::Key_A, Qt::ControlModifier);
    // The caller passes a name without an extension and later reads "p.pdf", so this also covers
    // the dialog adding it.
    QTest::keyClicks(dialogo->caminho(), pdf);
    {
        MessageBoxAnswer concluido(QMessageBox::Ok);
        QTest::mouseClick(dialogo->B_Localiza(), Qt::LeftButton);
        EXPECT_EQ(concluido.text(), "Relatório exportado com sucesso");
    }
    QTest::keyClick(dialogo, Qt::Key_Escape);
    EXPECT_FALSE(dialogo->isVisible());
}

// The report's text with the time of emission taken out.
QString semHora(QString texto)
{
    // Matches a time with or without seconds, so 14:05 and 14:05:09 both become "hh:mm". Dates
    // have no colon and stay, so they are still compared.
    static const QRegularExpression hora(QStringLiteral("\\b\\d\\d:\\d\\d(:\\d\\d)?\\b"));
    return texto.replace(hora, QStringLiteral("hh:mm"));
}

TEST_P(RAnaliticoCompraTest, ExportarFromTheWindowAndFromThePreviewWritesTheWorkbookAndThePdf)
{
    filtrarMarco(*form);
    form->cxRGQuebra()->setItemIndex(0);
    QTemporaryDir dir;
    // The reference for all the cases: the report's text taken once from the same filters, to be
    // equal to the text of each exported PDF.
    const QString impresso = semHora(relatorioEmTexto(*form));
    // Guards the comparison: two empty texts would be equal as well.
    ASSERT_TRUE(impresso.contains("ACME PECAS LTDA"));
    EXPECT_TRUE(form->B_Exportar()->isVisible());

    // From the window, by a click; from the preview by Ctrl+S and by its toolbar button.
    // The dialog's window is set up (and lets events through) while the opener's is still on top.
    const auto noDialogo = [&] {
        // The name matters when the export starts from the preview: the preview is itself a modal
        // window, and without the name the timer could take it for the dialog.
        quandoAbrir([&](QWidget *modal) { exportarNoDialogo(modal, dir.filePath("p.xlsx"), dir.filePath("p")); },
                    QStringLiteral("F_RelatorioExportar"));
    };
    const auto janela = [&] {
        noDialogo();
        QTest::mouseClick(form->B_Exportar(), Qt::LeftButton);
    };
    const auto peloPreview = [&](const std::function<void(forms::TF_Preview *)> &press) {
        // `press` is copied into the returned function, because the parameter is gone by the time
        // a case runs.
        return [&, press] {
            // Two waits are nested: this one catches the preview, and from inside it noDialogo
            // sets up the one for the export dialog. The outer timer has already stopped by then.
            quandoAbrir([&, press](QWidget *modal) {
                auto *preview = qobject_cast<forms::TF_Preview *>(modal);
                ASSERT_NE(preview, nullptr);
                EXPECT_TRUE(QTest::qWaitFor([&] { return preview->ppViewer1()->shownPage() != nullptr; }, 10000));
                EXPECT_TRUE(preview->B_Exportar()->isVisible());
                EXPECT_TRUE(preview->findChild<QAction *>("Exportar1")->isVisible());
                // Ctrl+S is a shortcut and needs the preview to be the active window.
                QApplication::setActiveWindow(preview);
                EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
                noDialogo();
                press(preview);
                EXPECT_TRUE(preview->isVisible()) << "the preview stays after its export";
                preview->close();
            });
            QTest::mouseClick(form->B_Visualiza(), Qt::LeftButton);
        };
    };
    const struct {
        const char *nome;
        std::function<void()> press;
    } cases[] = {
        {"window", janela},
        {"preview Ctrl+S",
         peloPreview([](forms::TF_Preview *p) { QTest::keyClick(p->NumEdit1(), Qt::Key_S, Qt::ControlModifier); })},
        {"preview button",
         peloPreview([](forms::TF_Preview *p) { QTest::mouseClick(p->B_Exportar(), Qt::LeftButton); })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // Removes the files of the case before, which could otherwise pass the checks for an
        // export that wrote nothing.
        QFile::remove(dir.filePath("p.xlsx"));
        QFile::remove(dir.filePath("p.pdf"));
        QApplication::setActiveWindow(form);
        c.press();
        EXPECT_EQ(semHora(pdfEmTexto(dir.filePath("p.pdf"))), impresso);
        // The report's own workbook, not the query's rows: its sheet, groups and totals.
        const QJsonObject facts = workbookFacts(dir.filePath("p.xlsx"), dir.path());
        EXPECT_EQ(facts.value("mismatches").toArray().size(), 0);
        // The expected totals are kept apart by currency and never summed together, for the 7
        // items counted below.
        EXPECT_EQ(facts.value("summary").toObject().toVariantMap(),
                  (QVariantMap{{"R$", 48.0}, {"US$", 123.0}, {"EUR", 27.0}}));
        EXPECT_EQ(facts.value("items").toInt(), 7);
    }
}

TEST_P(RAnaliticoCompraTest, ExportarRunsTheChecksOfTheOtherButtonsBeforeItsDialog)
{
    filtrarMarco(*form);
    // Any export dialog that opens is noted and closed, so that a wrong one cannot hang the test.
    int dialogos = 0;
    QTimer vigia;
    // Keeps running through the whole test, unlike quandoAbrir, because here no dialog is a valid
    // result. A dialog is closed as soon as it is counted, so the next tick does not count it
    // again.
    QObject::connect(&vigia, &QTimer::timeout, form, [&] {
        if (auto *d = qobject_cast<forms::TF_RelatorioExportar *>(QApplication::activeModalWidget())) {
            ++dialogos;
            d->close();
        }
    });
    vigia.start(10);
    {
        // Puts the end date before the start date, which has to stop the export before its dialog.
        form->AdrockDateTimeEdit2()->setDate(QDate(2024, 2, 1));
        MessageBoxAnswer answer;
        QTest::mouseClick(form->B_Exportar(), Qt::LeftButton);
        EXPECT_EQ(answer.text(), "Data inicial não pode ser maior que a final!");
        // Puts the valid dates back, so that the next block fails on the supplier alone.
        filtrarMarco(*form);
    }
    {
        QApplication::setActiveWindow(form);
        QTest::mouseClick(form->Edit_Fornecedor(), Qt::LeftButton);
        // Typed and not left, so the press on the export button is what gets the code checked.
        QTest::keyClicks(form->Edit_Fornecedor(), "77");
        MessageBoxAnswer answer;
        QTest::mouseClick(form->B_Exportar(), Qt::LeftButton);
        EXPECT_EQ(answer.text(), "O Fornecedor informado não foi encontrado!");
        EXPECT_EQ(form->focusWidget(), form->Edit_Fornecedor());
    }
    // Both refusals came before any export dialog. The accepted press below then shows that the
    // counter does notice one.
    EXPECT_EQ(dialogos, 0);
    form->Edit_Fornecedor()->clear();
    QTest::mouseClick(form->B_Exportar(), Qt::LeftButton);
    EXPECT_EQ(dialogos, 1) << "with the filters accepted the press opens the dialog";
}

class RAnaliticoCompraEsperaTest : public RAnaliticoCompraTest {
protected:
    void tornarLenta(double pausa)
    {
        // The SQLite function reads this value on each call. For the other engine the pause is
        // written into the function's text below.
        lenta->pausa = pausa;
        if (isSqlite()) {
            // Registering again under the same name and argument count replaces the function and
            // releases the reference it held. SQLite also calls the destructor when registration
            // fails, so the new reference is not lost in that case. The counter is shared, so the
            // count continues across replacements.
            ASSERT_EQ(sqlite3_create_function_v2(session->sqliteConnection(), "korva__permissao_empresa", 1,
                                                 SQLITE_UTF8, new std::shared_ptr<PermissaoLenta>(lenta),
                                                 permissaoLenta, nullptr, nullptr, soltarPermissaoLenta),
                      SQLITE_OK);
            return;
        }
        // The sequence is kept when it already exists, so changing the pause again does not
        // restart the count.
        run(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS korva.chamadas_permissao"));
        // VOLATILE stops the planner from reusing one result for several rows, so each call counts
        // and sleeps. The count is taken before the sleep, so an interrupted call is included here
        // too.
        run(QStringLiteral("CREATE OR REPLACE FUNCTION korva.permissao_empresa(p_empresa numeric) RETURNS integer "
                           "LANGUAGE plpgsql VOLATILE AS $$ BEGIN "
                           "PERFORM nextval('korva.chamadas_permissao'); PERFORM pg_sleep(%1); RETURN 1; END $$")
                .arg(pausa));
    }
    // Calls so far, a cancelled statement's included (a sequence does not roll back).
    int chamadas()
    {
        if (isSqlite())
            return lenta->chamadas;
        db::Query q;
        // A new sequence has last_value 1 with is_called false, which gives 1 - 1 + 0 = 0. After
        // the first nextval last_value is still 1 but is_called is true, giving 1; after the fifth
        // it gives 5.
        q.setSql(
            {"select last_value - 1 + (case when is_called then 1 else 0 end) as n from korva.chamadas_permissao"});
        q.open();
        return int(q.field(0).asInteger());
    }

    // Made anew for each test. Sharing it lets the connection go on using it even if the fixture's
    // reference goes first.
    std::shared_ptr<PermissaoLenta> lenta = std::make_shared<PermissaoLenta>();
};

TEST_P(RAnaliticoCompraEsperaTest, EscWhileTheQueryRunsStopsItAndLeavesTheWindowAsItWas)
{
    filtrarMarco(*form);
    form->cxRGQuebra()->setItemIndex(0);
    // How many calls the whole report makes.
    tornarLenta(0);
    ASSERT_TRUE(previewDe([&] { QTest::mouseClick(form->B_Visualiza(), Qt::LeftButton); }).has_value());
    // The measure for the cancelled run, which has to make fewer calls than this.
    const int todas = chamadas();
    // With the half-second pause set next, four calls take two seconds, so an Esc after 500 ms
    // falls well inside the query.
    ASSERT_GE(todas, 4);

    tornarLenta(0.5);
    // The count keeps growing from the full run, so the cancelled run is measured from here.
    const int antes = chamadas();
    {
        const auto noBox = MessageBoxAnswer::none();
        bool abriu = false;
        QTimer watch;
        // Stays active until the block ends and closes whatever opens, so that a preview shown in
        // spite of Esc fails the test without blocking it.
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                abriu = true;
                modal->close();
            }
        });
        watch.start(10);
        // Half a second into the query, whatever the report is doing: Esc, as the user presses it.
        QTimer::singleShot(500, form, [&] {
            // No widget may have the focus while the query runs; the key then goes to the window
            // itself.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : form, Qt::Key_Escape);
        });
        // Returns when the press has been dealt with. The Esc can arrive meanwhile only if the
        // window goes on processing events during the query.
        QTest::mouseClick(form->B_Visualiza(), Qt::LeftButton);
        EXPECT_FALSE(abriu) << "a window opened after Esc";
    }
    EXPECT_LT(chamadas() - antes, todas) << "the query ran on after Esc";
    EXPECT_TRUE(form->isVisible()) << "Esc went on to close the window";
    // A wait cursor left in place would show that the cancelled path skipped its clean-up.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The session goes on: the next press shows the report.
    tornarLenta(0);
    QApplication::setActiveWindow(form);
    // Shows that the cancelled statement left the connection usable and the filters as they were.
    const std::optional<QStringList> page = previewDe([&] { QTest::mouseClick(form->B_Visualiza(), Qt::LeftButton); });
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->contains("ACME PECAS LTDA"));
}

KORVA_INSTANTIATE_ENGINES(RAnaliticoCompraTest);
// A derived fixture is a test suite of its own in GoogleTest, so it needs its own instantiation;
// the line above does not cover its tests.
KORVA_INSTANTIATE_ENGINES(RAnaliticoCompraEsperaTest);

} // namespace
} // namespace korva::test
