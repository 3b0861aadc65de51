#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <chrono>

namespace korva::test {

// Answers the modal message boxes that one action shows one after another (a question, then
// the box that follows it), pressing the given buttons in order with real clicks. A box more
// than expected fails the test and is closed; at its end, a box that never came fails it too.
class MessageBoxSequence {
public:
    struct Box {
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    explicit MessageBoxSequence(QList<QMessageBox::StandardButton> presses,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~MessageBoxSequence();
    MessageBoxSequence(const MessageBoxSequence &) = delete;
    MessageBoxSequence &operator=(const MessageBoxSequence &) = delete;

    // Processes events until every box has been answered or the time is up.
    bool wait();
    const QList<Box> &boxes() const { return m_boxes; }

private:
    void poll();

    QList<QMessageBox::StandardButton> m_presses;
    std::chrono::milliseconds m_timeout;
    std::chrono::steady_clock::time_point m_deadline;
    QTimer m_timer;
    QList<Box> m_boxes;
};

} // namespace korva::test
