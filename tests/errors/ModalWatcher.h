#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korva::test {

// Hands every modal window (message boxes aside: MessageBoxAnswer answers those) that opens while
// it lives to `onShown`, once the window is active;
// `onShown` must close it. Records the windows' object names in the order they opened, so a
// test can tell which window showed, and that none did.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget *)> onShown) : m_onShown(std::move(onShown))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    const QStringList &shown() const { return m_shown; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (m_busy || !modal || modal == m_current || qobject_cast<QMessageBox *>(modal))
            return;
        m_busy = true;
        m_current = modal;
        m_shown << modal->objectName();
        if (QTest::qWaitForWindowActive(modal))
            m_onShown(modal);
        if (m_current && m_current->isVisible())
            m_current->close(); // the test failed to close it: never hang
        m_current = nullptr;
        m_busy = false;
    }

    std::function<void(QWidget *)> m_onShown;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QStringList m_shown;
    bool m_busy = false;
};

} // namespace korva::test
