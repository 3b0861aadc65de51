#pragma once

#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>

namespace korva::test {

// Answers the next modal message box (objectName "MessageBox") that the code under test shows:
// create it before the action, then read what the box said. It presses `press` with a real
// mouse click and records the box's text, caption, icon and button texts.
//
// It never lets a test hang and never lets it pass by mistake: no box within `timeout` fails the
// test; a box that comes later, a second box, or a box without the button to press fails the
// test too and is closed. It watches as long as it lives. none() makes one that expects no box
// at all: any box fails the test and is closed.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton press = QMessageBox::Ok,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5));
    static MessageBoxAnswer none();
    ~MessageBoxAnswer();
    MessageBoxAnswer(const MessageBoxAnswer &) = delete;
    MessageBoxAnswer &operator=(const MessageBoxAnswer &) = delete;

    // Processes events until the box has been answered or the time is up; true when answered.
    // Needed only when the box is shown from a later turn of the event loop.
    bool wait();

    bool answered() const { return m_answered; }
    const QString &text() const { return m_text; }
    const QString &caption() const { return m_caption; }
    QMessageBox::Icon icon() const { return m_icon; }
    Qt::TextFormat textFormat() const { return m_textFormat; }
    const QStringList &buttons() const { return m_buttons; } // as QMessageBox::buttons() lists them
    const QRect &frame() const { return m_frame; }           // where the box stood on the screen

private:
    enum class Expect { One, None };
    MessageBoxAnswer(Expect expect, QMessageBox::StandardButton press, std::chrono::milliseconds timeout);
    void poll();

    Expect m_expect;
    QMessageBox::StandardButton m_press;
    std::chrono::steady_clock::time_point m_deadline;
    QTimer m_timer;
    bool m_answered = false;
    bool m_timedOut = false;
    QString m_text;
    QString m_caption;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    Qt::TextFormat m_textFormat = Qt::AutoText;
    QStringList m_buttons;
    QRect m_frame;
};

} // namespace korva::test
