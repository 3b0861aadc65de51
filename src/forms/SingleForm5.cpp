#include "forms/SingleForm5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace korva::forms {

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    m_bSair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                            QStringLiteral("Fechar a tela"));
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
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popupMenu3->popup(mapToGlobal(at)); });

    // Key preview: the window sees each key before the focused control.
    qApp->installEventFilter(this);
}

QToolButton *TF_Single_Form5::addToolButton(const QString &name, const QString &caption,
                                            const QString &hint, bool visible)
{
    auto *button = new QToolButton(ToolBar1());
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(65, 26);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    ToolBar1()->addWidget(button)->setVisible(visible);
    return button;
}

void TF_Single_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (key != QLatin1Char('\r'))
        return;
    QWidget *focused = focusWidget();
    if (auto *grid = qobject_cast<QAbstractItemView *>(focused)) {
        // The grid gets the key as well.
        if (const QAbstractItemModel *model = grid->model(); model && model->columnCount() > 0) {
            const QModelIndex current = grid->currentIndex();
            const int column = current.isValid() ? (current.column() + 1) % model->columnCount() : 0;
            grid->setCurrentIndex(model->index(current.isValid() ? current.row() : 0, column));
        }
        return;
    }
    if (qobject_cast<QTextEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return;
    key = QChar();
    focusNextChild();
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    m_bSair->click();
}

bool TF_Single_Form5::event(QEvent *event)
{
    if (event->type() == QEvent::Polish && !m_created) {
        m_created = true;
        ui::ModuleApplication::dispatchFor(this, [this] { FormCreate(this); });
    } else if (event->type() == QEvent::DeferredDelete) {
        ui::ModuleApplication::dispatchFor(this, [this] { FormDestroy(this); });
    }
    return TF_Global_Form5::event(event);
}

bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // A key travelling up to the parents passes the application's filters again: only its
    // first delivery, to the focused control, counts.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        watched != QApplication::focusWidget() || static_cast<QWidget *>(watched)->window() != this)
        return false;
    const auto *press = static_cast<QKeyEvent *>(event);
    const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
    if (!enter && press->text().isEmpty())
        return false;
    QChar key = enter ? QLatin1Char('\r') : press->text().front();
    if (!ui::ModuleApplication::dispatchFor(this, [&] { FormKeyPress(this, key); }))
        return true;
    return key.isNull();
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
