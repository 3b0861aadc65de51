#include "forms/PrintForm5.h"

#include "forms/EnterKeyPreview.h"
#include "forms/Preview.h"
#include "forms/PrintFormTranslations.h"
#include "platform/core/Error.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace korva::forms {

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(481, 199);

    m_bVisualiza = addToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                 QStringLiteral("Exibir o relatório em vídeo"));
    m_bImprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir o relatório"));
    m_bExportar = addToolButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                QStringLiteral("Exportar"), false);
    m_bEnvia = addToolButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                             QStringLiteral("Enviar E-mail"), false);
    m_bSair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                            QStringLiteral("Fechar a janela"));
    connect(m_bSair, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { B_SairClick(m_bSair); }));

    auto *divider = new QWidget(ToolBar1());
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFixedWidth(8);
    ToolBar1()->addWidget(divider);

    m_printDialog1 = new QPrintDialog(this);
    m_printDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    m_printDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    // Key preview: the window sees each key before the focused control.
    new EnterKeyPreview(this, [this](QChar &key) { FormKeyPress(this, key); });

    if (ui::ModuleApplication *application = ui::ModuleApplication::of(this))
        application->languages().registerWindow(this, printFormTranslations());
}

void TF_Print_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
    connect(m_bVisualiza, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { EventoVisualizaPai(m_bVisualiza); }));
    connect(m_bImprime, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { EventoImprimePai(m_bImprime); }));
    m_botaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (EnterKeyPreview::moveOn(focusWidget(), key))
        focusNextChild();
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    m_printDialog1->exec();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::Preview(QObject *, reporting::Report &report)
{
    const auto preview = std::make_unique<TF_Preview>(this);
    preview->Execute(report);
}

template <class Handler>
void TF_Print_Form5::guardPress(QObject *sender, Handler handler)
{
    if (QWidget *active = focusWidget()) {
        const ui::ModuleApplication *application = ui::ModuleApplication::of(this);
        const quint64 failures = application ? application->failureCount() : 0;
        active->clearFocus();
        // A refused exit keeps the focus on its control, or fails; its failure has gone to the
        // module's handler already.
        if (focusWidget() || (application && application->failureCount() != failures))
            throw Abort();
    }
    // Report generation and the preview let window messages through: a second press can arrive
    // while the first is still served.
    if (m_botaoClicado)
        throw Abort();
    m_botaoClicado = true;
    const auto release = qScopeGuard([this] { m_botaoClicado = false; });
    handler(sender);
}

void TF_Print_Form5::EventoVisualizaPai(QObject *sender)
{
    guardPress(sender, [this](QObject *button) { B_VisualizaClick(button); });
}

void TF_Print_Form5::EventoImprimePai(QObject *sender)
{
    guardPress(sender, [this](QObject *button) { B_ImprimeClick(button); });
}

bool TF_Print_Form5::event(QEvent *event)
{
    if (event->type() == QEvent::Polish && !m_created) {
        m_created = true;
        ui::ModuleApplication::dispatchFor(this, [this] { FormCreate(this); });
    }
    return TF_Global_Form5::event(event);
}

void TF_Print_Form5::guardedShowEvent(QShowEvent *event)
{
    TF_Global_Form5::guardedShowEvent(event);
    FormShow(this);
}

void TF_Print_Form5::guardedKeyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    TF_Global_Form5::guardedKeyPressEvent(event);
}

} // namespace korva::forms
