#include "platform/ui/CancellableWait.h"

#include "platform/core/CallAside.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <optional>

namespace korva::ui {

namespace {

constexpr int kCancelAgainMs = 100;

// Holds back the user's input while it is installed on the application; Esc cancels.
class InputHold : public QObject {
public:
    void onEsc(std::function<void()> cancel) { m_cancel = std::move(cancel); }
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
    QCoreApplication *application = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(application)) {
        call();
        return;
    }
    QWidget *const modalBefore = QApplication::activeModalWidget();
    InputHold hold;
    // Wakes the loop below from another thread once a call or a cancel has returned.
    const auto wake = [&] {
        QMetaObject::invokeMethod(
            &hold, [] {}, Qt::QueuedConnection);
    };
    // A cancel may itself wait on a server (PostgreSQL's opens a connection to it): never here.
    std::optional<CallAside> stopping;
    const auto cancelAside = [&] {
        if (!stopping || stopping->done())
            stopping.emplace(cancel, wake);
    };
    hold.onEsc(cancelAside);
    QTimer again;
    again.setInterval(kCancelAgainMs);
    application->installEventFilter(&hold);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([&] {
        QApplication::restoreOverrideCursor();
        application->removeEventFilter(&hold);
    });
    CallAside aside(call, [&] {
        QMetaObject::invokeMethod(
            &hold,
            [&] {
                // A window that opened meanwhile (a message) must be answerable.
                if (QApplication::activeModalWidget() != modalBefore)
                    application->removeEventFilter(&hold);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&again, &QTimer::timeout, &hold, [&] {
        if (hold.cancelled() && !aside.done())
            cancelAside();
    });
    again.start();
    // Not a loop of our own to quit: an application's exit() would end it before the call.
    while (!aside.done() || (stopping && !stopping->done()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    aside.finish();
}

} // namespace korva::ui
