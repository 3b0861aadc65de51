#pragma once

#include "platform/ui/ModuleApplication.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>

namespace korva::ui {

// A widget whose key, focus, mouse, show and close handlers run through the guarded dispatch of
// the application that owns it. Qt's handlers are sealed here; a subclass overrides the guarded
// ones instead, which by default do what the base widget does:
//
//     class TNumEdit : public korva::ui::Guarded<QLineEdit> {
//         void guardedKeyPressEvent(QKeyEvent *event) override;  // may throw
//     };
//
// A failure in a guarded handler goes to the application's handler (Abort ends the handler
// silently) and the event counts as handled, so it does not travel on to the parent; a close
// whose handler failed is refused and the window stays open.
template <class Base>
class Guarded : public Base {
public:
    using Base::Base;

protected:
    virtual void guardedKeyPressEvent(QKeyEvent *event) { Base::keyPressEvent(event); }
    virtual void guardedKeyReleaseEvent(QKeyEvent *event) { Base::keyReleaseEvent(event); }
    virtual void guardedFocusInEvent(QFocusEvent *event) { Base::focusInEvent(event); }
    virtual void guardedFocusOutEvent(QFocusEvent *event) { Base::focusOutEvent(event); }
    virtual void guardedMousePressEvent(QMouseEvent *event) { Base::mousePressEvent(event); }
    virtual void guardedMouseReleaseEvent(QMouseEvent *event) { Base::mouseReleaseEvent(event); }
    virtual void guardedMouseDoubleClickEvent(QMouseEvent *event) { Base::mouseDoubleClickEvent(event); }
    virtual void guardedShowEvent(QShowEvent *event) { Base::showEvent(event); }
    virtual void guardedCloseEvent(QCloseEvent *event) { Base::closeEvent(event); }

    void keyPressEvent(QKeyEvent *event) final { guarded(event, &Guarded::guardedKeyPressEvent); }
    void keyReleaseEvent(QKeyEvent *event) final { guarded(event, &Guarded::guardedKeyReleaseEvent); }
    void focusInEvent(QFocusEvent *event) final { guarded(event, &Guarded::guardedFocusInEvent); }
    void focusOutEvent(QFocusEvent *event) final { guarded(event, &Guarded::guardedFocusOutEvent); }
    void mousePressEvent(QMouseEvent *event) final { guarded(event, &Guarded::guardedMousePressEvent); }
    void mouseReleaseEvent(QMouseEvent *event) final { guarded(event, &Guarded::guardedMouseReleaseEvent); }
    void mouseDoubleClickEvent(QMouseEvent *event) final { guarded(event, &Guarded::guardedMouseDoubleClickEvent); }
    void showEvent(QShowEvent *event) final { guarded(event, &Guarded::guardedShowEvent); }
    void closeEvent(QCloseEvent *event) final { guarded(event, &Guarded::guardedCloseEvent, false); }

private:
    template <class Event>
    void guarded(Event *event, void (Guarded::*handler)(Event *), bool acceptOnFailure = true)
    {
        if (!ModuleApplication::dispatchFor(this, [&] { (this->*handler)(event); }))
            event->setAccepted(acceptOnFailure);
    }
};

} // namespace korva::ui
