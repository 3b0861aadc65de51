/*
 * Looks for the active modal message box on a timer, which keeps ticking while a box runs its own
 * event loop. The timer starts in the constructor, so the object must exist before an action that
 * blocks in a box. A tick records and answers at most one box, and the destructor compares the
 * count with the presses.
 */
#include "MessageBoxSequence.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::test {

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(20);
} // namespace

MessageBoxSequence::MessageBoxSequence(QList<QMessageBox::StandardButton> presses, std::chrono::milliseconds timeout)
    : m_presses(std::move(presses)), m_timeout(timeout), m_deadline(std::chrono::steady_clock::now() + timeout)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(kPollInterval);
}

MessageBoxSequence::~MessageBoxSequence()
{
    if (m_boxes.size() < m_presses.size())
        ADD_FAILURE() << "message boxes shown: " << m_boxes.size() << ", expected " << m_presses.size();
}

bool MessageBoxSequence::wait()
{
    while (m_boxes.size() < m_presses.size() && std::chrono::steady_clock::now() <= m_deadline)
        QTest::qWait(int(kPollInterval.count()));
    return m_boxes.size() == m_presses.size();
}

void MessageBoxSequence::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // A modal widget with another object name is left alone; the next tick looks again.
    if (!box || !box->isVisible() || box->objectName() != QLatin1String("MessageBox"))
        return;
    if (m_boxes.size() >= m_presses.size()) {
        ADD_FAILURE() << "unexpected message box: " << box->text().toStdString();
        box->done(QMessageBox::NoButton);
        return;
    }
    m_boxes << Box{box->text(), box->windowTitle(), box->icon()};
    // Each expected box restarts the time limit, so it bounds the wait for one box, not for the
    // sequence.
    m_deadline = std::chrono::steady_clock::now() + m_timeout;
    // The box is already in the list, so the first one takes m_presses[0].
    QAbstractButton *button = box->button(m_presses[m_boxes.size() - 1]);
    if (!button) {
        ADD_FAILURE() << "the message box \"" << box->text().toStdString() << "\" has no button to press";
        box->done(QMessageBox::NoButton);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace korva::test
