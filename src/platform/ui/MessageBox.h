#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace korva::ui {

enum class MessageIcon { Warning, Error, Information, Question };

// The one way the module shows a message box: a modal QMessageBox with objectName "MessageBox",
// the text exactly as given (never read as rich text), the icon, the caption given or else the
// standard caption of the kind ("Warning", "Error", "Information", "Confirm" for a question), and
// the buttons. Returns the button pressed (NoButton when the box was closed without one).
//
// Standard captions and the texts of the buttons OK, Cancel, Yes, No, Abort, Retry, Ignore,
// YesToAll, NoToAll and Help come from the standard texts of the LanguageDispatcher of the
// application that owns `parent` (keys "Warning", "Error", "Information", "Confirm", "OK",
// "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", "Yes To All", "No To All", "Help"), in its
// active language; a key no table holds gets its English words ("OK", "&Yes", "N&o to All", ...).
// Other buttons keep Qt's own texts.
QMessageBox::StandardButton messageBox(QWidget *parent, const QString &text, MessageIcon icon,
                                       const QString &caption = {},
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The box of the default failure handler: the text with the error icon, caption "Error" and an
// "OK" button, in English whatever the language.
void plainMessageBox(QWidget *parent, const QString &text);

} // namespace korva::ui
