/*
 * Drives a small form with real mouse and key input and checks where an exception thrown in a slot
 * or event handler ends up. A test sets a callback that throws, raiseFrom() or a direct key click
 * triggers it, and the handler set in SetUp() notes sender and text in `received`, which the test
 * then inspects. Tests that expect a message box replace that handler, or run without an
 * application, and set up a MessageBoxAnswer before the failure. The ownership tests at the end
 * build their own applications, because the order of creation and destruction is what they check.
 */
#include "platform/ui/ModuleApplication.h"
#include "platform/core/Error.h"
#include "platform/ui/Guarded.h"
#include "support/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace korva;
using namespace korva::ui;
using korva::test::MessageBoxAnswer;

namespace {

// The order matters: the first three values index the table of expected texts in
// EveryFailureButAbortReachesTheHandler. Abort stays last because it has no text there.
enum class Failure { KorvaError, DatabaseError, StdException, Abort };
enum class Source { Slot, KeyPress, FocusOut };

[[noreturn]] void raise(Failure failure)
{
    switch (failure) {
    case Failure::KorvaError:
        throw Error(QStringLiteral("Código inválido"));
    case Failure::DatabaseError:
        throw DatabaseError(QStringLiteral("ORA-00942: table or view does not exist"));
    case Failure::StdException:
        throw std::runtime_error("vector too long");
    case Failure::Abort:
        throw Abort();
    }
    // Reached only for a value outside the enumerators. A [[noreturn]] function must not run off
    // its end, so this path throws too.
    throw std::logic_error("unknown failure");
}

// An edit whose key and focus handlers fail on demand, like a code field's exit check.
class FailingEdit : public Guarded<QLineEdit> {
public:
    std::function<void()> onKey = [] {};
    std::function<void()> onFocusOut = [] {};

protected:
    void guardedKeyPressEvent(QKeyEvent *event) override
    {
        // onKey runs before the base handler, so when it throws the base call is skipped and the
        // edit never processes that F3. Other keys go straight to the base.
        if (event->key() == Qt::Key_F3)
            onKey();
        Guarded::guardedKeyPressEvent(event);
    }
    void guardedFocusOutEvent(QFocusEvent *event) override
    {
        // The base comes first here, so the edit has finished its own focus-out work by the time
        // onFocusOut throws.
        Guarded::guardedFocusOutEvent(event);
        onFocusOut();
    }
};

// A window whose close handler can refuse by failing; Q_OBJECT to show that moc takes Guarded.
class GuardedDialog : public Guarded<QDialog> {
    Q_OBJECT

public:
    bool failClose = false;

protected:
    void guardedCloseEvent(QCloseEvent *event) override
    {
        // Throwing before the base call means QDialog never gets to handle the close event.
        if (failClose)
            throw Error(QStringLiteral("Não pode fechar"));
        Guarded::guardedCloseEvent(event);
    }
};

// The text is copied because the exception is gone once the handler returns; the sender is kept
// only to compare addresses.
struct Received {
    QObject *sender;
    QString message;
};

class ModuleApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application.setExceptionHandler([this](QObject *sender, const std::exception &failure) {
            received.push_back({sender, QString::fromUtf8(failure.what())});
        });
        form = application.createForm<QWidget>();
        form->setObjectName(QStringLiteral("F_Teste"));
        auto *layout = new QVBoxLayout(form);
        edit = new FailingEdit;
        edit->setObjectName(QStringLiteral("Edit_Codigo"));
        other = new QLineEdit;
        button = new QPushButton(QStringLiteral("&Visualiza"));
        // The edit goes in before `other`, which makes `other` the next stop for Tab.
        // FocusMovesOnAfterAFailedExitHandler depends on this order.
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(button);
        form->show();
        QApplication::setActiveWindow(form);
        // Focus changes need an active window. A failed assertion in SetUp() also keeps the test
        // body from running, so no test goes on with a form that cannot take focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    // Raises `failure` from a handler of `source`, driven by real input.
    void raiseFrom(Source source, Failure failure)
    {
        switch (source) {
        case Source::Slot:
            // Each call adds another connection, so a second call with Slot in one test would
            // raise twice for one click. The lambda takes a bool to match clicked(bool).
            QObject::connect(button, &QPushButton::clicked,
                             ModuleApplication::guard(button, [failure](bool) { raise(failure); }));
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Source::KeyPress:
            edit->onKey = [failure] { raise(failure); };
            QTest::keyClick(edit, Qt::Key_F3);
            break;
        case Source::FocusOut:
            // The edit takes the focus before the callback is set, so that the Tab key is what
            // makes it lose the focus and raise.
            edit->setFocus();
            edit->onFocusOut = [failure] { raise(failure); };
            QTest::keyClick(edit, Qt::Key_Tab);
            break;
        }
    }

    QObject *expectedSender(Source source) const
    {
        // The cast gives both branches a common type; QPushButton and FailingEdit pointers do not
        // convert to each other.
        return source == Source::Slot ? static_cast<QObject *>(button) : edit;
    }

    ModuleApplication application;
    std::vector<Received> received;
    QWidget *form = nullptr;
    FailingEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *button = nullptr;
};

class FailureReachesHandler : public ModuleApplicationTest,
                              public ::testing::WithParamInterface<std::tuple<Source, Failure>> {};

TEST_P(FailureReachesHandler, EveryFailureButAbortReachesTheHandler)
{
    const auto [source, failure] = GetParam();
    // A named variable, so that it lives until the test ends, including the early return for
    // Abort.
    auto noBox = MessageBoxAnswer::none();
    raiseFrom(source, failure);

    // Abort must leave before the table lookup: its value is 3 and the table has entries 0 to 2.
    if (failure == Failure::Abort) {
        EXPECT_TRUE(received.empty());
        return;
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sender, expectedSender(source));
    const QString expected[] = {QStringLiteral("Código inválido"),
                                QStringLiteral("ORA-00942: table or view does not exist"),
                                QStringLiteral("vector too long")};
    // For example, StdException has the value 2 and selects "vector too long", the what() text
    // unchanged.
    EXPECT_EQ(received[0].message, expected[int(failure)]);
}

// Three sources times four failures give twelve cases, each with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Handlers, FailureReachesHandler,
                         ::testing::Combine(::testing::Values(Source::Slot, Source::KeyPress, Source::FocusOut),
                                            ::testing::Values(Failure::KorvaError, Failure::DatabaseError,
                                                              Failure::StdException, Failure::Abort)));

TEST_F(ModuleApplicationTest, AFailedKeyHandlerConsumesTheKeyAndTheEditCarriesOn)
{
    edit->onKey = [] { raise(Failure::KorvaError); };
    QTest::keyClick(edit, Qt::Key_F3);
    // The callback is made harmless before typing, so the count of one below belongs to the F3
    // failure alone and "12" shows that the edit still takes input.
    edit->onKey = [] {};
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ModuleApplicationTest, FocusMovesOnAfterAFailedExitHandler)
{
    edit->setFocus();
    edit->onFocusOut = [] { raise(Failure::KorvaError); };
    QTest::keyClick(edit, Qt::Key_Tab);
    // The exit handler failed after the focus had begun to move, and the move is expected to stand
    // rather than be undone.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ModuleApplicationTest, WithoutAHandlerThePlainBoxShowsTheFailureText)
{
    // An empty function removes the handler that SetUp() installed, so nothing is added to
    // `received` here.
    application.setExceptionHandler({});
    MessageBoxAnswer box;
    raiseFrom(Source::Slot, Failure::DatabaseError);
    ASSERT_TRUE(box.answered());
    EXPECT_EQ(box.text(), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_EQ(box.caption(), QStringLiteral("Error"));
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    EXPECT_EQ(box.buttons(), QStringList{QStringLiteral("OK")});
}

TEST_F(ModuleApplicationTest, AFailingHandlerEndsInThePlainBoxWithBothTexts)
{
    // The handler itself fails while reporting. The box is expected to show the first failure, a
    // blank line, then the handler's own, so neither text is lost.
    application.setExceptionHandler([](QObject *, const std::exception &) {
        throw DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    });
    MessageBoxAnswer box;
    raiseFrom(Source::KeyPress, Failure::KorvaError);
    ASSERT_TRUE(box.answered());
    EXPECT_EQ(box.text(), QStringLiteral("Código inválido\n\nORA-03113: end-of-file on communication channel"));
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
}

TEST_F(ModuleApplicationTest, AnAbortInsideTheHandlerIsSilent)
{
    application.setExceptionHandler([](QObject *, const std::exception &) { throw Abort(); });
    auto noBox = MessageBoxAnswer::none();
    raiseFrom(Source::Slot, Failure::KorvaError);
    QTest::qWait(50); // let the watcher look once
}

TEST_F(ModuleApplicationTest, DispatchSaysWhetherTheHandlerCompleted)
{
    EXPECT_TRUE(application.dispatch(nullptr, [] {}));
    EXPECT_FALSE(application.dispatch(nullptr, [] { raise(Failure::Abort); }));
    // An int is not a std::exception, so it has no what() text. It still counts as a failure and
    // is reported under a fixed text, while the Abort above returns false without a report; hence
    // one entry, not two.
    EXPECT_FALSE(application.dispatch(nullptr, [] { throw 42; }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, QStringLiteral("Unknown failure"));
}

TEST_F(ModuleApplicationTest, AFailedCloseHandlerKeepsTheWindowOpen)
{
    auto *dialog = application.createForm<GuardedDialog>();
    dialog->show();
    dialog->failClose = true;
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sender, dialog);
    // With the flag cleared the same dialog closes normally, which shows that the failed attempt
    // left it usable.
    dialog->failClose = false;
    EXPECT_TRUE(dialog->close());
}

TEST(ModuleApplicationOwnership, FormsAreTopLevelWindowsReleasedWithTheApplication)
{
    // QPointer turns null when its object is destroyed, which lets the test see the deletion after
    // the block without touching freed memory.
    QPointer<QDialog> dialog;
    QPointer<QWidget> window;
    {
        ModuleApplication application;
        dialog = application.createForm<QDialog>();
        window = application.createForm<QWidget>();
        EXPECT_EQ(dialog->parent(), application.window());
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_EQ(dialog->windowType(), Qt::Dialog);
        EXPECT_TRUE(window->isWindow());
        window->show();
        EXPECT_TRUE(window->isVisible());
        // The forms have the application's window as parent, yet one is visible while that window
        // is hidden. That works only because they are windows themselves; a plain child stays
        // hidden with its parent.
        EXPECT_FALSE(application.window()->isVisible());
    }
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(window.isNull());
}

TEST(ModuleApplicationOwnership, EachWidgetFindsTheApplicationThatOwnsIt)
{
    ModuleApplication first;
    QWidget *firstForm = first.createForm<QWidget>();
    // Created directly with `new`, not through createForm(), so its application can only be found
    // through its parent.
    auto *child = new QLineEdit(firstForm);
    ModuleApplication second;
    QWidget *secondForm = second.createForm<QWidget>();
    QWidget loose;

    EXPECT_EQ(ModuleApplication::of(child), &first);
    EXPECT_EQ(ModuleApplication::of(secondForm), &second);
    // Not owned by any: the newest application speaks for it.
    EXPECT_EQ(ModuleApplication::of(&loose), &second);

    std::vector<QObject *> firstSenders;
    first.setExceptionHandler([&](QObject *sender, const std::exception &) { firstSenders.push_back(sender); });
    // `second` is the newer application and would be the fallback, so a lookup that missed the
    // child's owner would end here and fail the test.
    second.setExceptionHandler([](QObject *, const std::exception &) { ADD_FAILURE() << "wrong application"; });
    ModuleApplication::dispatchFor(child, [] { raise(Failure::KorvaError); });
    EXPECT_EQ(firstSenders, std::vector<QObject *>{child});
}

TEST(ModuleApplicationOwnership, WithoutAnyApplicationAFailureStillEndsInABox)
{
    // Needs every application of earlier tests to be gone. They are fixture members or locals, so
    // each ends with its test.
    ASSERT_EQ(ModuleApplication::of(nullptr), nullptr);
    MessageBoxAnswer box;
    EXPECT_FALSE(ModuleApplication::dispatchFor(nullptr, [] { raise(Failure::StdException); }));
    EXPECT_EQ(box.text(), QStringLiteral("vector too long"));
}

} // namespace

#include "ModuleApplicationTest.moc"
