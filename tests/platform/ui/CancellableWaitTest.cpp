#include "platform/ui/CancellableWait.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>

using korva::ui::cancellableWait;

namespace {

// Long enough for any cancel to come; a call still waiting then has not been cancelled.
constexpr std::chrono::seconds kNoCancel{20};

// A call that waits on the other thread until cancel() lets it go, as a statement on a
// server does until the server is told to stop.
struct Blocked {
    std::mutex mutex;
    std::condition_variable released;
    bool cancelled = false;
    int cancels = 0;
    std::thread::id callThread;

    void call()
    {
        callThread = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        released.wait_for(lock, kNoCancel, [this] { return cancelled; });
    }
    void cancel()
    {
        const std::lock_guard lock(mutex);
        cancelled = true;
        ++cancels;
        released.notify_all();
    }
};

// A dialog with a field and a button, active, as the report window is while it waits.
class CancellableWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&dialog);
        field = new QLineEdit(&dialog);
        button = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(field);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, [this] { ++clicks; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
    }

    QDialog dialog;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
    int clicks = 0;
};

TEST_F(CancellableWaitTest, EscCancelsTheCallAndNothingElseReachesTheWindows)
{
    Blocked blocked;
    bool busyCursor = false;
    // Runs inside the wait: the user types, clicks and presses Esc, which would close the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::keyClicks(field, QStringLiteral("123"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Escape);
    });
    cancellableWait([&] { blocked.call(); }, [&] { blocked.cancel(); });

    EXPECT_TRUE(blocked.cancelled);
    EXPECT_NE(blocked.callThread, std::this_thread::get_id());
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog.isVisible()) << "Esc went on to the dialog";
    // Afterwards the window takes input again.
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(CancellableWaitTest, ACancelThatCameTooEarlyIsRepeatedUntilTheCallEnds)
{
    // The first cancel finds nothing running (the call is not on the server yet) and is lost.
    std::mutex mutex;
    std::condition_variable changed;
    int cancels = 0;
    bool started = false;
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(field, Qt::Key_Escape); });
    cancellableWait(
        [&] {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, kNoCancel, [&] { return cancels >= 1; });
            started = true;
            changed.wait_for(lock, kNoCancel, [&] { return cancels >= 2; });
        },
        [&] {
            const std::lock_guard lock(mutex);
            if (started || cancels == 0)
                ++cancels;
            changed.notify_all();
        });
    EXPECT_GE(cancels, 2); // more may come before the call has returned
}

TEST_F(CancellableWaitTest, ACancelThatWaitsOnTheServerLeavesTheWindowsAlive)
{
    // The cancel returns only once the window has shown it is alive (a timer of its thread),
    // as PostgreSQL's returns only once the server has answered.
    std::mutex mutex;
    std::condition_variable changed;
    bool ticked = false;
    bool released = false;
    bool aliveMeanwhile = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        const std::lock_guard lock(mutex);
        ticked = true;
        changed.notify_all();
    });
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClick(field, Qt::Key_Escape);
        tick.start(10);
    });
    cancellableWait(
        [&] {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, kNoCancel, [&] { return released; });
        },
        [&] {
            std::unique_lock lock(mutex);
            aliveMeanwhile = changed.wait_for(lock, kNoCancel, [&] { return ticked; });
            released = true;
            changed.notify_all();
        });
    EXPECT_TRUE(aliveMeanwhile) << "the window waited for the cancel";
}

TEST_F(CancellableWaitTest, TheCallsFailurePassesThroughAndAReturnNeedsNoKey)
{
    EXPECT_THROW(cancellableWait([] { throw std::runtime_error("server gone"); }, [] {}), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    int ran = 0;
    cancellableWait([&] { ++ran; }, [] { ADD_FAILURE() << "cancelled without Esc"; });
    EXPECT_EQ(ran, 1);
    // Keys reach the window again.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
