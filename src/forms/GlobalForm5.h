#pragma once

#include "platform/ui/Guarded.h"

#include <QDialog>

class QFrame;
class QToolBar;
class QToolButton;

namespace korva::forms {

// The plainest window template: every window of the module starts with the same top band, a
// white toolbar strip (Panel_ToolBar: Panel_TopToolBar, ToolBar1, Bevel_Panel) with a thin line
// under it. A descendant puts its controls in body(), below the band. Fixed 398 x 210 client
// area, centred on the screen when first shown.
class TF_Global_Form5 : public ui::Guarded<QDialog> {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar() const { return m_panelToolBar; }
    QToolBar *ToolBar1() const { return m_toolBar1; }
    // Where a descendant lays out its own controls.
    QWidget *body() const { return m_body; }

protected:
    // A flat button at the end of ToolBar1: 65 x 26, glyph above the navy bold caption, never
    // taking the focus.
    QToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint, bool visible = true);
    // A toolbar shows its buttons through their actions: this shows or hides `button`'s.
    void setToolButtonVisible(QToolButton *button, bool visible);

    void guardedShowEvent(QShowEvent *event) override;

private:
    QFrame *m_panelToolBar;
    QToolBar *m_toolBar1;
    QWidget *m_body;
    bool m_centred = false;
};

} // namespace korva::forms
