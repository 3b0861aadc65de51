#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <chrono>

namespace korva::test {

// Closes the modal window named `name` as soon as it shows, and records that it did. Create it
// before the call that opens the window; a window that never shows leaves shown() false.
class ModalWindowCloser {
public:
    explicit ModalWindowCloser(QString name) : m_name(std::move(name))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(std::chrono::milliseconds(20));
    }

    bool shown() const { return m_shown; }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != m_name)
            return;
        m_shown = dialog->isVisible();
        m_timer.stop();
        dialog->reject();
    }

    QString m_name;
    QTimer m_timer;
    bool m_shown = false;
};

} // namespace korva::test
