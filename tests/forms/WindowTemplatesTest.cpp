/*
 * Drives the window templates with simulated key presses and mouse clicks, then checks what a user
 * would see: focus, visibility, grid order and query text. Small descendants of the templates and
 * of a guarded edit count handler calls, so a test can tell that an event went through the
 * override. One fixture shows a window with four controls and waits until it is active, because
 * the key tests depend on focus. The other puts a grid over an SQLite query through a model; a
 * title click there rewrites the query's lines and so changes the rows the model returns.
 */
#include "forms/ConsultForm5.h"
#include "forms/QueryTableModel.h"
#include "forms/SingleForm5.h"

#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModuleApplication.h"
#include "support/EngineTest.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using korva::forms::QueryTableModel;
using korva::forms::TF_Consult_Form5;
using korva::forms::TF_Single_Form5;

// Readable failures: gtest finds these beside QString and QStringList.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
// Puts the lines on one row, so the query of the title tests reads as SELECT NOME, VALOR | FROM
// ITENS.
static void PrintTo(const QStringList &lines, std::ostream *out)
{
    *out << lines.join(QStringLiteral(" | ")).toStdString();
}

namespace {

// An edit whose exit check records its calls.
class CheckedEdit : public korva::ui::Guarded<QLineEdit> {
public:
    using Guarded::Guarded;
    int exits = 0;

protected:
    void guardedFocusOutEvent(QFocusEvent *event) override
    {
        // Counted before the base handler runs, so an exit is recorded even if that handler
        // throws.
        ++exits;
        Guarded::guardedFocusOutEvent(event);
    }
};

// A descendant that takes over B_Sair's handler and calls the template's first.
class ClosingForm : public TF_Consult_Form5 {
public:
    using TF_Consult_Form5::TF_Consult_Form5;
    int closes = 0;
    void B_SairClick(QObject *sender) override
    {
        // The count follows the template's handler, so it grows only when that handler has
        // returned normally.
        TF_Consult_Form5::B_SairClick(sender);
        ++closes;
    }
};

// A descendant that records the window events it takes over.
class HookedForm : public TF_Single_Form5 {
public:
    using TF_Single_Form5::TF_Single_Form5;
    // Holds one entry per completed FormCreate or FormShow, in call order, since each override
    // adds its name after the template's version returns.
    QStringList events;
    void FormCreate(QObject *sender) override
    {
        TF_Single_Form5::FormCreate(sender);
        events << QStringLiteral("create");
    }
    void FormShow(QObject *sender) override
    {
        TF_Single_Form5::FormShow(sender);
        events << QStringLiteral("show");
    }
    void FormDestroy(QObject *sender) override
    {
        TF_Single_Form5::FormDestroy(sender);
        // The count lives outside the form, which is gone by the time the test reads it. The
        // pointer starts null, so it must be set before the form is released.
        ++*destroyed;
    }
    int *destroyed = nullptr;
};

// A shown consultation window with two edits, a multi-line box and a grid of 2 x 3 in its body.
class WindowTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = application.createForm<ClosingForm>();
        auto *layout = new QVBoxLayout(form->body());
        first = new CheckedEdit(form->body());
        first->setObjectName(QStringLiteral("Edit_1"));
        second = new QLineEdit(form->body());
        second->setObjectName(QStringLiteral("Edit_2"));
        memo = new QPlainTextEdit(form->body());
        grid = new QTableView(form->body());
        gridData.setRowCount(2);
        gridData.setColumnCount(3);
        grid->setModel(&gridData);
        for (QWidget *control : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                                 static_cast<QWidget *>(memo), static_cast<QWidget *>(grid)})
            layout->addWidget(control);
        form->resize(500, 500);
        form->show();
        form->activateWindow();
        // A widget has the focus only while its window is active, so no test may start earlier. If
        // the wait fails, gtest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    // Needs the active window that SetUp waits for. A failed assertion leaves only this helper:
    // the test is marked as failed, but its body carries on.
    void focus(QWidget *control)
    {
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
    }

    korva::ui::ModuleApplication application;
    QStandardItemModel gridData;
    ClosingForm *form = nullptr;
    CheckedEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTableView *grid = nullptr;
};

TEST_F(WindowTemplatesTest, TheTemplatesControlsCarryTheirNamesAndTexts)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("F_Consult_Form5"));
    const auto *sair = form->findChild<QToolButton *>(QStringLiteral("B_Sair"));
    ASSERT_NE(sair, nullptr);
    EXPECT_EQ(sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(sair->toolTip(), QStringLiteral("Fechar a janela"));
    const auto *localiza = form->findChild<QToolButton *>(QStringLiteral("B_Localiza"));
    ASSERT_NE(localiza, nullptr);
    EXPECT_EQ(localiza->toolTip(), QStringLiteral("Localiza um registro"));
    // isVisible() is true only when the ancestors are shown too, so these two checks depend on the
    // fixture having shown the window.
    EXPECT_FALSE(form->findChild<QToolButton *>(QStringLiteral("b_grafico"))->isVisible());
    EXPECT_TRUE(form->findChild<QToolButton *>(QStringLiteral("b_imprime"))->isVisible());

    // Built directly and never shown, so its texts must be in place after the constructor alone.
    TF_Single_Form5 single;
    EXPECT_EQ(single.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(single.B_Sair()->toolTip(), QStringLiteral("Fechar a tela"));
}

TEST(WindowEvents, CreateRunsOnceBeforeTheFirstShowAndDestroyOnRelease)
{
    korva::ui::ModuleApplication application;
    auto *form = application.createForm<HookedForm>();
    int destroyed = 0;
    form->destroyed = &destroyed;
    form->show();
    form->hide();
    form->show();
    // Hiding and showing again adds a second "show" but no second "create".
    EXPECT_EQ(form->events, (QStringList{"create", "show", "show"}));

    QPointer<HookedForm> alive(form);
    form->deleteLater();
    // deleteLater() only posts an event and no event loop is running here, so the pending deletion
    // is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(WindowTemplatesTest, EnterInASingleLineEditMovesOnWithoutReachingIt)
{
    focus(first);
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    // Had the edit's own key handling seen Return, it would have emitted returnPressed. A count of
    // zero shows that the key was taken before it got there.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(returnPressed.count(), 0);
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(first->exits, 1);
}

TEST_F(WindowTemplatesTest, EnterInAGridMovesToTheNextColumnWrapping)
{
    focus(grid);
    grid->setCurrentIndex(gridData.index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), gridData.index(1, 2));
    // The spy starts after the first Enter, so it counts the second one alone. That one starts in
    // column 2, the last of three, and goes back to column 0 of the same row 1.
    QSignalSpy activated(grid, &QAbstractItemView::activated);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), gridData.index(1, 0));
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(activated.count(), 1); // the grid got the key too
}

TEST_F(WindowTemplatesTest, EnterInAMultiLineBoxBreaksTheLine)
{
    focus(memo);
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    // The keys are sent to the box whether or not it has the focus, so the text alone would not
    // show that Enter left the focus in place.
    EXPECT_TRUE(memo->hasFocus());
}

TEST_F(WindowTemplatesTest, EscClosesThroughTheDescendantsHandler)
{
    focus(second);
    // Esc is sent to the edit, yet the window's B_SairClick override must run. The override calls
    // the template's version, which takes the window off the screen.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(form->closes, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTemplatesTest, EscRunsAHandlerPutOnBSairInstead)
{
    int replaced = 0;
    // The null receiver and method remove every connection of clicked, the template's own
    // included. Since closes then stays 0, Esc must work through the button's signal and not by
    // calling B_SairClick itself.
    QObject::disconnect(form->B_Sair(), &QToolButton::clicked, nullptr, nullptr);
    QObject::connect(form->B_Sair(), &QToolButton::clicked, [&] { ++replaced; });
    focus(second);
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(form->closes, 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(WindowTemplatesTest, LocalizarRunsTheFocusedEditsExitCheck)
{
    focus(first);
    // By default a QToolButton takes the focus from Tab but not from a click, so the click alone
    // would leave the edit focused and its exit check unrun.
    QTest::mouseClick(form->B_Localiza(), Qt::LeftButton);
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(form->focusWidget(), nullptr);
}

// Title clicks on a grid over an SQLite query.
class TitleClickTest : public korva::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The rows are chosen so that each order differs: b,a,c as inserted, a,b,c by NOME and
        // c,b,a by VALOR.
        native("CREATE TABLE ITENS (NOME TEXT, VALOR INTEGER);"
               "INSERT INTO ITENS VALUES ('b', 1), ('a', 2), ('c', 0)",
               "");
        query.setSql({QStringLiteral("SELECT NOME, VALOR"), QStringLiteral("FROM ITENS")});
        query.open();
        form = application.createForm<TF_Consult_Form5>();
        grid = new QTableView(form->body());
        grid->setModel(&model);
        // The guard hands an exception from CliqueTitulo to the application's exception handler,
        // which the failing reopen test relies on. Exceptions must not travel through Qt's signal
        // delivery.
        QObject::connect(
            grid->horizontalHeader(), &QHeaderView::sectionClicked, form,
            korva::ui::ModuleApplication::guard(form, [this](int column) { form->CliqueTitulo(model, column); }));
        form->resize(400, 300);
        // No layout holds the grid, so it is sized by hand to keep both titles within reach of the
        // mouse.
        grid->resize(380, 200);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    void clickTitle(int column)
    {
        QHeaderView *titles = grid->horizontalHeader();
        // Aims at the middle of the title, because a press near its edge can grab the resize
        // handle. A section at 100 that is 100 wide is clicked at x = 150.
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }

    QString column(int index)
    {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.data(model.index(row, index)).toString();
        return values.join(QLatin1Char(','));
    }

    korva::ui::ModuleApplication application;
    korva::db::Query query;
    // The model is built on query, so query must stay declared before it: members are initialised
    // in this order and destroyed in reverse.
    QueryTableModel model{query};
    TF_Consult_Form5 *form = nullptr;
    QTableView *grid = nullptr;
};

TEST_P(TitleClickTest, ClickingTitlesAppendsThenReplacesTheOrderLines)
{
    clickTitle(1);
    // The first click adds three lines to the two of the query. The second finds the marker and
    // replaces only the line after it, so the count stays at five.
    EXPECT_EQ(query.sql(), (QStringList{"SELECT NOME, VALOR", "FROM ITENS", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"VALOR\""}));
    EXPECT_EQ(column(0), QStringLiteral("c,b,a"));

    clickTitle(0);
    EXPECT_EQ(query.sql(), (QStringList{"SELECT NOME, VALOR", "FROM ITENS", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(column(0), QStringLiteral("a,b,c"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(TitleClickTest, AnOrderMarkerOnTheFirstLineDoesNotCount)
{
    model.change([](korva::db::Query &q) {
        q.insertLine(0, QStringLiteral("/* Clausula ORDER BY */"));
        q.open();
    });
    // The marker at index 0 is passed over, so the click appends a fresh block and the three lines
    // become six, with the marker in them twice.
    clickTitle(0);
    EXPECT_EQ(query.sql(), (QStringList{"/* Clausula ORDER BY */", "SELECT NOME, VALOR", "FROM ITENS",
                                        "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(column(0), QStringLiteral("a,b,c"));
}

TEST_P(TitleClickTest, AFailingReopenReachesTheHandlerWithTheCursorRestored)
{
    // An ORDER BY after LIMIT is no statement.
    model.change([](korva::db::Query &q) {
        q.addLine(QStringLiteral("LIMIT 5"));
        q.open();
    });
    int failures = 0;
    bool cursorRestored = false;
    application.setExceptionHandler([&](QObject *, const std::exception &) {
        ++failures;
        // Read inside the handler, because the cursor must already be back when the handler runs,
        // not merely by the end of the test.
        cursorRestored = QApplication::overrideCursor() == nullptr;
    });
    clickTitle(1);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(cursorRestored);
    EXPECT_FALSE(query.isActive());
    // The failed reopen does not undo the edit: the new order line stays in the text, while the
    // query is closed and the model has no rows.
    EXPECT_EQ(query.sql().constLast(), QStringLiteral("ORDER BY \"VALOR\""));
    EXPECT_EQ(model.rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(SQLite, TitleClickTest, ::testing::Values(korva::test::Engine::SQLite),
                         [](const auto &info) { return korva::test::engineName(info.param); });

} // namespace
