/*
 * Watches the whole application's key presses and hands those meant for one window's focused
 * control to that window's handler first. eventFilter turns the press into a character, lets the
 * handler change it, and stops the event if the character comes back null. moveOn is the
 * ready-made Enter rule a handler can call on that same character.
 */
#include "forms/EnterKeyPreview.h"

#include "platform/ui/ModuleApplication.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korva::forms {

EnterKeyPreview::EnterKeyPreview(QWidget *window, KeyHandler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // Installed on the application, since a filter on the window would not see events sent to its
    // child controls.
    qApp->installEventFilter(this);
}

bool EnterKeyPreview::moveOn(QWidget *focused, QChar &key)
{
    if (key != QLatin1Char('\r'))
        return false;
    if (auto *grid = qobject_cast<QAbstractItemView *>(focused)) {
        // The grid gets the key as well.
        if (const QAbstractItemModel *model = grid->model(); model && model->columnCount() > 0) {
            const QModelIndex current = grid->currentIndex();
            // With 4 columns, column 3 gives (3 + 1) % 4 = 0, in the same row; with no current
            // cell it starts at row 0, column 0.
            const int column = current.isValid() ? (current.column() + 1) % model->columnCount() : 0;
            grid->setCurrentIndex(model->index(current.isValid() ? current.row() : 0, column));
        }
        return false;
    }
    if (qobject_cast<QTextEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return false;
    key = QChar();
    return true;
}

bool EnterKeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    // A key travelling up to the parents passes the application's filters again: only its
    // first delivery, to the focused control, counts.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || watched != QApplication::focusWidget() ||
        static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    const auto *press = static_cast<QKeyEvent *>(event);
    const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
    if (!enter && press->text().isEmpty())
        return false;
    QChar key = enter ? QLatin1Char('\r') : press->text().front();
    if (!ui::ModuleApplication::dispatchFor(m_window, [&] { m_handler(key); }))
        return true;
    // Only a null character stops the press; otherwise the control receives the original event.
    return key.isNull();
}

} // namespace korva::forms
