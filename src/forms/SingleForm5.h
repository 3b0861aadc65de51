#pragma once

#include "forms/GlobalForm5.h"

#include <QChar>

class QAction;
class QEvent;
class QMenu;
class QToolButton;

namespace korva::forms {

// The top band plus the exit button "&Sair", its Esc shortcut (Sair1 of the pop-up menu
// PopupMenu3) and the Enter rule: with key preview on, the window sees every key before the
// focused control, and Enter moves on to the next field (a data grid: to its next column,
// wrapping; a multi-line text box keeps it).
//
// The handlers are virtual: a descendant takes one over by overriding it and calls this one
// first. They run through the module's guarded dispatch, so a failure goes to the module's
// handler. FormCreate runs once, when the finished window is first polished (before it is
// first shown); FormDestroy runs when the window's deferred deletion arrives (deleteLater,
// or closing a window with Qt::WA_DeleteOnClose).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    QToolButton *B_Sair() const { return m_bSair; }
    QMenu *PopupMenu3() const { return m_popupMenu3; }
    QAction *Sair1() const { return m_sair1; }

    virtual void FormCreate(QObject *sender);
    virtual void FormShow(QObject *sender);
    virtual void FormDestroy(QObject *sender);
    // key is the typed character (Enter is '\r'); setting it to QChar() swallows the key press.
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void B_SairClick(QObject *sender);
    virtual void Sair1Click(QObject *sender);

protected:
    bool event(QEvent *event) override;
    void guardedShowEvent(QShowEvent *event) override;
    // An Esc that reaches the window itself still goes through B_Sair rather than QDialog's
    // reject.
    void guardedKeyPressEvent(QKeyEvent *event) override;

private:
    QToolButton *m_bSair;
    QMenu *m_popupMenu3;
    QAction *m_sair1;
    bool m_created = false;
};

} // namespace korva::forms
