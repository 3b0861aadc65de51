/*
 * Builds a dialog window with an exit button, a pop-up menu and a filter for typed keys, and turns
 * Qt events into overridable handlers. Esc and the menu item both end in a click on the button,
 * whose handler closes the window. The creation and destruction handlers hang on the first polish
 * and on deferred deletion, so they run while the complete derived object exists.
 */
#include "forms/SingleForm5.h"

#include "forms/EnterKeyPreview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace korva::forms {

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    m_bSair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    // The lambda makes a virtual call, so a descendant's override of B_SairClick runs without
    // reconnecting.
    connect(m_bSair, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { B_SairClick(m_bSair); }));

    m_popupMenu3 = new QMenu(this);
    m_popupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    m_sair1 = m_popupMenu3->addAction(QStringLiteral("&Sair"));
    m_sair1->setObjectName(QStringLiteral("Sair1"));
    m_sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(m_sair1); // the shortcut works while the menu is closed
    connect(m_sair1, &QAction::triggered, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { Sair1Click(m_sair1); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested gives widget coordinates, while popup expects screen ones.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popupMenu3->popup(mapToGlobal(at)); });

    // Key preview: the window sees each key before the focused control.
    new EnterKeyPreview(this, [this](QChar &key) { FormKeyPress(this, key); });
}

void TF_Single_Form5::FormCreate(QObject *) { QCoreApplication::processEvents(); }

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (EnterKeyPreview::moveOn(focusWidget(), key))
        focusNextChild();
}

void TF_Single_Form5::B_SairClick(QObject *) { close(); }

// Clicking the button rather than calling close() keeps overrides of B_SairClick in the path, and
// does nothing while the button is disabled.
void TF_Single_Form5::Sair1Click(QObject *) { m_bSair->click(); }

bool TF_Single_Form5::event(QEvent *event)
{
    // A virtual call from the constructor would miss a descendant's FormCreate; m_created stops a
    // later polish from repeating it.
    if (event->type() == QEvent::Polish && !m_created) {
        m_created = true;
        ui::ModuleApplication::dispatchFor(this, [this] { FormCreate(this); });
    } else if (event->type() == QEvent::DeferredDelete) {
        // Must precede the base call below, which deletes the object.
        ui::ModuleApplication::dispatchFor(this, [this] { FormDestroy(this); });
    }
    return TF_Global_Form5::event(event);
}

void TF_Single_Form5::guardedShowEvent(QShowEvent *event)
{
    TF_Global_Form5::guardedShowEvent(event);
    FormShow(this);
}

void TF_Single_Form5::guardedKeyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_sair1->trigger();
        return;
    }
    TF_Global_Form5::guardedKeyPressEvent(event);
}

} // namespace korva::forms
