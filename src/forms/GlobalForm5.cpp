/*
 * Builds the frame shared by the window templates: a toolbar band on top and an empty body that
 * takes the rest. The constructor nests the strips in fixed-height panels, and descendants then
 * append buttons through addToolButton and fill the body. Buttons are shown and hidden through the
 * toolbar's actions, not directly. The first show as a top-level window also positions it.
 */
#include "forms/GlobalForm5.h"

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva::forms {

namespace {

QFrame *whitePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    // A plain child widget does not paint its own background, so without this the white set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : Guarded<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(398, 210);

    m_panelToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    m_panelToolBar->setFixedHeight(37);
    auto *band = new QVBoxLayout(m_panelToolBar);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);

    auto *topStrip = whitePanel(QStringLiteral("Panel_TopToolBar"), m_panelToolBar);
    topStrip->setFixedHeight(5);
    band->addWidget(topStrip);

    m_toolBar1 = new QToolBar(m_panelToolBar);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setFixedHeight(30);
    m_toolBar1->setIconSize(QSize(16, 16));
    m_toolBar1->setAutoFillBackground(true);
    m_toolBar1->setPalette(m_panelToolBar->palette());
    band->addWidget(m_toolBar1);

    auto *separator = new QWidget(m_toolBar1);
    separator->setObjectName(QStringLiteral("Panel_Separator_1"));
    separator->setFixedWidth(1);
    m_toolBar1->addWidget(separator);

    auto *bevel = new QFrame(m_panelToolBar);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(3);
    band->addWidget(bevel);

    m_body = new QWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panelToolBar);
    // The stretch of 1 gives the body all the height the band leaves: 210 - 37 = 173 pixels at the
    // size set above.
    layout->addWidget(m_body, 1);
}

QToolButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption, const QString &hint,
                                            bool visible)
{
    auto *button = new QToolButton(m_toolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(65, 26);
    // A click leaves the focus where it was, so the edited control's exit check does not run by
    // itself; a handler that needs the value committed has to clear the focus first.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    // Visibility is set on the action addWidget returns, because the toolbar's layout follows the
    // action and not the widget's own flag.
    m_toolBar1->addWidget(button)->setVisible(visible);
    return button;
}

void TF_Global_Form5::setToolButtonVisible(QToolButton *button, bool visible)
{
    // Finds the action by its widget, as no button-to-action map is kept; a button from another
    // toolbar matches nothing and is left alone.
    for (QAction *action : m_toolBar1->actions())
        if (m_toolBar1->widgetForAction(action) == button)
            action->setVisible(visible);
}

void TF_Global_Form5::guardedShowEvent(QShowEvent *event)
{
    // Done once, so a window the user has moved stays there when shown again. Embedded in another
    // widget it is not moved, and the flag stays unset.
    if (!m_centred && isWindow()) {
        m_centred = true;
        if (const QScreen *shownOn = screen())
            move(shownOn->availableGeometry().center() - rect().center());
    }
    Guarded<QDialog>::guardedShowEvent(event);
}

} // namespace korva::forms
