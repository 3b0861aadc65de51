#include "platform/ui/CancellableWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace korva::ui {

namespace {

constexpr int kCancelAgainMs = 100;

// Holds back the user's input while it is installed on the application; Esc cancels.
class InputHold : public QObject {
public:
    explicit InputHold(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    bool cancelled() const { return m_cancelled; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken here, a shortcut does not run: the key comes on as a key press.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_cancelled) {
                m_cancelled = true;
                m_cancel();
            }
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> m_cancel;
    bool m_cancelled = false;
};

} // namespace

void cancellableWait(const std::function<void()> &call, const std::function<void()> &cancel)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        call();
        return;
    }
    QEventLoop loop;
    InputHold hold(cancel);
    QTimer again;
    again.setInterval(kCancelAgainMs);
    std::atomic<bool> done{false};
    QObject::connect(&again, &QTimer::timeout, &loop, [&] {
        if (hold.cancelled() && !done)
            cancel();
    });
    QCoreApplication::instance()->installEventFilter(&hold);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([&] {
        QApplication::restoreOverrideCursor();
        QCoreApplication::instance()->removeEventFilter(&hold);
    });
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    again.start();
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace korva::ui
