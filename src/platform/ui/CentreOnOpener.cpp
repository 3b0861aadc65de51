#include "platform/ui/CentreOnOpener.h"

#include <QApplication>
#include <QEvent>

namespace korva::ui {

CentreOnOpener::CentreOnOpener(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
{
    dialog->installEventFilter(this);
}

bool CentreOnOpener::eventFilter(QObject *watched, QEvent *event)
{
    // Shown, before it takes the focus: the active window is still the one that opened it.
    if (watched == m_dialog && event->type() == QEvent::Show && !static_cast<QWidget *>(watched)->isMaximized()) {
        const QWidget *opener = QApplication::activeWindow();
        if (opener && opener != m_dialog && opener->isVisible())
            m_dialog->move(opener->frameGeometry().center() - QPoint(m_dialog->width() / 2, m_dialog->height() / 2));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korva::ui
