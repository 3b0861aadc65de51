/*
 * Turns key presses into menu actions through an event filter on the whole application. attach
 * records which widget carries which menu; eventFilter then climbs from the widget that got the
 * key to its window, asks menuOf at each level and lets actionFor find the item.
 */
#include "lookup/PopupMenuKeys.h"

#include "platform/ui/ModuleApplication.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace korva::lookup {

namespace {

QKeySequence sequenceOf(const QKeyEvent *event)
{
    int key = event->key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Without this a keypad key would never equal a shortcut: Ctrl with the keypad's Enter is
    // compared as Ctrl+Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QAction *actionFor(const QMenu *menu, const QKeySequence &keys)
{
    for (QAction *action : menu->actions())
        if (action->isEnabled() && !action->isSeparator() && action->shortcut() == keys)
            return action;
    return nullptr;
}

} // namespace

// Keys are delivered to the focused child, not to the window, so the filter sits on the
// application and eventFilter sorts out other windows.
PopupMenuKeys::PopupMenuKeys(QWidget *window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

PopupMenuKeys::~PopupMenuKeys() { qApp->removeEventFilter(this); }

void PopupMenuKeys::attach(QWidget *carrier, QMenu *menu)
{
    // The carrier is held by a QPointer, so a destroyed one turns null and matches no widget.
    m_carriers.emplace_back(carrier, menu);
    // The shortcuts are shown in the menu but act only through this filter.
    for (QAction *action : menu->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    carrier->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(carrier, &QWidget::customContextMenuRequested, menu, [menu] { menu->popup(QCursor::pos()); });
}

QMenu *PopupMenuKeys::menuOf(const QWidget *widget) const
{
    for (const auto &[carrier, menu] : m_carriers)
        if (carrier == widget)
            return menu;
    return nullptr;
}

bool PopupMenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != m_window)
        return false;
    const QKeySequence keys = sequenceOf(static_cast<QKeyEvent *>(event));
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QMenu *menu = menuOf(w);
        if (!menu)
            continue;
        if (QAction *action = actionFor(menu, keys)) {
            action->trigger();
            // Consumes the key, so the widget does not handle it as well.
            return true;
        }
    }
    return false;
}

} // namespace korva::lookup
