/*
 * Adjusts the selected section after a plain left click and before a digit is typed over the whole
 * text, leaving the editing itself to QDateEdit.
 */
#include "forms/DateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace korva::forms {

DateEdit::DateEdit(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    // Clicks on the text go to the inner line edit, not to this widget, so they are caught by a
    // filter.
    lineEdit()->installEventFilter(this);
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // After the text box has put its cursor where the click was.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText()) {
        const bool handled = QDateEdit::eventFilter(watched, event);
        setSelectedSection(currentSection());
        return handled;
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Must come before the base class handles the key, because the digit goes into the section
    // selected then.
    if (typed.size() == 1 && typed.at(0).isDigit() && lineEdit()->selectedText() == lineEdit()->text())
        setSelectedSection(sectionAt(0));
    QDateEdit::keyPressEvent(event);
}

} // namespace korva::forms
