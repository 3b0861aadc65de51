/*
 * A 20 ms timer looks for a visible modal message box while the code under test runs, because a
 * modal box blocks its caller but keeps the event loop turning. poll() does all the work: it
 * records the expected box, then clicks it, and m_answered and m_timedOut decide whether a later
 * box counts as a failure. wait() only turns the event loop until one of these flags is set.
 */
#include "support/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::test {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

QMessageBox *openMessageBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->objectName() == QLatin1String("MessageBox") ? box : nullptr;
}

} // namespace

MessageBoxAnswer::MessageBoxAnswer(QMessageBox::StandardButton press, std::chrono::milliseconds timeout)
    : MessageBoxAnswer(Expect::One, press, timeout)
{}

MessageBoxAnswer MessageBoxAnswer::none()
{
    return MessageBoxAnswer(Expect::None, QMessageBox::NoButton, std::chrono::milliseconds(0));
}

MessageBoxAnswer::MessageBoxAnswer(Expect expect, QMessageBox::StandardButton press, std::chrono::milliseconds timeout)
    : m_expect(expect), m_press(press), m_deadline(std::chrono::steady_clock::now() + timeout)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(kPollInterval);
}

MessageBoxAnswer::~MessageBoxAnswer()
{
    // A time-out was already reported by poll(), so m_timedOut keeps one missing box from failing
    // the test twice.
    if (m_expect == Expect::One && !m_answered && !m_timedOut)
        ADD_FAILURE() << "no message box appeared";
}

bool MessageBoxAnswer::wait()
{
    // Without this return the loop would never end, as neither flag is ever set when no box is
    // expected.
    if (m_expect == Expect::None)
        return false;
    while (!m_answered && !m_timedOut)
        QTest::qWait(int(kPollInterval.count()));
    return m_answered;
}

void MessageBoxAnswer::poll()
{
    QMessageBox *box = openMessageBox();
    if (!box) {
        const bool waiting = m_expect == Expect::One && !m_answered && !m_timedOut;
        // Only polls that find no box judge the deadline, and m_timedOut makes this failure come
        // once.
        if (waiting && std::chrono::steady_clock::now() > m_deadline) {
            m_timedOut = true;
            ADD_FAILURE() << "no message box appeared in time";
        }
        return;
    }
    if (m_expect == Expect::None || m_answered || m_timedOut) {
        ADD_FAILURE() << "unexpected message box: " << box->text().toStdString();
        box->done(QMessageBox::NoButton);
        return;
    }
    // Everything is read before the click, which closes the box and may let its owner destroy it.
    m_answered = true;
    m_text = box->text();
    m_caption = box->windowTitle();
    m_icon = box->icon();
    m_textFormat = box->textFormat();
    m_frame = box->frameGeometry();
    for (QAbstractButton *button : box->buttons())
        m_buttons << button->text();
    QAbstractButton *button = box->button(m_press);
    if (!button) {
        ADD_FAILURE() << "the message box \"" << m_text.toStdString() << "\" has no button to press";
        box->done(QMessageBox::NoButton);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace korva::test
