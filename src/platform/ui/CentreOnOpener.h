#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace korva::ui {

// Puts a dialog, each time it is shown, at the centre of the window that was active when it was
// asked to show: the window that opened it, where the user is looking. Qt centres a dialog over
// its parent, which for the module's own dialogs is the hidden application window at the
// screen's corner. A dialog shown with no other window active stays where Qt puts it.
class CentreOnOpener : public QObject {
    Q_OBJECT

public:
    // Watches `dialog`, which owns this.
    explicit CentreOnOpener(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_dialog;
};

} // namespace korva::ui
