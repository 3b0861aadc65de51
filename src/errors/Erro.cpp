/*
 * Shows failures to the user in one of two ways, chosen by Translate from the text of the failure.
 * Ordinary failures are sent to the server for their wording, which appears in the memo, while the
 * raw text waits in m_sMensagemTecnica for the copy command. Accounting failures are recorded,
 * listed in a separate window and cleared again. Both ways block until the user has closed the
 * window, and a database failure on the way is thrown to the caller.
 */
#include "errors/Erro.h"

#include "errors/ErroPictures.h"
#include "errors/ErrosSql.h"
#include "errors/ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/ModuleApplication.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

using korva::ui::ModuleApplication;

namespace {

const QString accountingMarker = QStringLiteral("CTB_ONLINE");
const QColor navy(0, 0, 128);

// korva::Error carries its text as a QString, which is taken directly; other exceptions offer only
// bytes, read here as UTF-8.
QString messageOf(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const korva::Error *>(&failure))
        return error->message();
    return QString::fromUtf8(failure.what());
}

// Runs one anonymous block on a query of its own, released also on failure.
void runBlock(const QString &line)
{
    korva::db::Query query(QStringLiteral("Data_Base"));
    query.setSql({line});
    query.execSql();
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    // The picture fills the whole dialog. It has to be created first, because Qt stacks later
    // siblings above earlier ones and it would otherwise cover the memo and the button.
    m_image1->setGeometry(0, 0, 479, 208);
    m_image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image1->setPixmap(korva::errors::errorPanelPicture());

    m_image2 = new QLabel(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setGeometry(164, 14, 53, 57);
    m_image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image2->setPixmap(korva::errors::warningSignPicture());

    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setGeometry(159, 71, 305, 90);
    m_memo1->setFrameShape(QFrame::NoFrame);
    m_memo1->setReadOnly(true);
    m_memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_memo1->setFocusPolicy(Qt::StrongFocus);
    QPalette memoPalette = m_memo1->palette();
    memoPalette.setColor(QPalette::Text, navy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    m_memo1->setPalette(memoPalette);

    m_speedButton1 = new QToolButton(this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setGeometry(270, 169, 100, 25);
    m_speedButton1->setText(QStringLiteral("&OK"));
    m_speedButton1->setAutoRaise(true);
    // Clicking the button leaves the focus in the memo, where the Enter shortcut of Fechar is
    // bound.
    m_speedButton1->setFocusPolicy(Qt::NoFocus);
    m_speedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = m_speedButton1->font();
    bold.setBold(true);
    m_speedButton1->setFont(bold);
    QPalette buttonPalette = m_speedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, navy);
    m_speedButton1->setPalette(buttonPalette);
    // The generic lambda accepts whatever arguments the signal sends, here the checked flag, and
    // drops them.
    connect(m_speedButton1, &QToolButton::clicked, this,
            ModuleApplication::guard(this, [this](auto &&...) { SpeedButton1Click(m_speedButton1); }));

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_copiar = m_popupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    m_copiar->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(m_copiar, &QAction::triggered, this,
            ModuleApplication::guard(this, [this](auto &&...) { Copiarinformaestcnicas1Click(m_copiar); }));
    m_fechar1 = m_popupMenu1->addAction(QStringLiteral("Fechar"));
    m_fechar1->setObjectName(QStringLiteral("Fechar1"));
    m_fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // A widget shortcut works only while a widget that holds the action has the focus. That is why
    // the action is also added to the memo, and why showEvent focuses the memo.
    m_fechar1->setShortcutContext(Qt::WidgetShortcut);
    m_memo1->addAction(m_fechar1); // Enter closes while the menu is closed, too
    connect(m_fechar1, &QAction::triggered, this,
            ModuleApplication::guard(this, [this](auto &&...) { SpeedButton1Click(m_fechar1); }));
    // Replaces the editor's built-in context menu with PopupMenu1.
    m_memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popupMenu1->popup(m_memo1->mapToGlobal(at)); });
}

// The editor returns its lines separated by a bare LF; the CR is put back for callers and for the
// clipboard.
QString TF_Erro::memoText() const { return m_memo1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

void TF_Erro::Translate(QObject *, const std::exception &failure)
{
    const QString message = messageOf(failure);
    // The marker may stand anywhere in the text but must match in case: "error in CTB_ONLINE: ..."
    // takes the accounting way, "ctb_online" the ordinary one.
    if (message.contains(accountingMarker, Qt::CaseSensitive))
        translateAccounting();
    else
        translateMessage(message);
}

void TF_Erro::translateAccounting()
{
    // Runs outside the try: if recording fails, the exception leaves at once, with no window
    // opened and no clearing.
    runBlock(korva::errors::sql::gravaInconsistencia());

    // Becomes null by itself if the window is destroyed while it is open, so the clean-up below
    // cannot touch a dead object.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> window;
    std::exception_ptr failure;
    try {
        auto *application = ModuleApplication::of(this);
        window = application ? application->createForm<TF_ProcessarContabilizacaoInconsistencia>()
                             : new TF_ProcessarContabilizacaoInconsistencia(this);
        window->reopen();
        // Without recorded rows no window appears, and the method goes straight on to the
        // clean-up.
        if (!window->Q_Inconsistencia().isEmpty())
            window->exec();
    } catch (...) {
        // Held back so that the window is released and the clearing block still runs; it is thrown
        // again at the end.
        failure = std::current_exception();
    }

    if (window)
        window->deleteLater();
    runBlock(korva::errors::sql::zeraInconsistencia());
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::translateMessage(const QString &message)
{
    // Stored before the query, so that the copy command offers the original text and not the
    // server's wording.
    m_sMensagemTecnica = message;
    {
        // The inner braces release the query before exec(), which blocks for as long as the user
        // reads; otherwise the query would stay open all that time.
        korva::db::Query query(QStringLiteral("Data_Base"));
        query.setSql({korva::errors::sql::mensagemErro()});
        query.paramByName(QStringLiteral("1")).setText(message);
        query.open();
        const korva::db::Field mensagem = query.fieldByName(QStringLiteral("mensagem"));
        // A null answer shows an empty memo. CR LF is replaced before the single CR: "a\r\nb\rc"
        // becomes three lines, while the reverse order would put an empty line between a and b.
        QString text = mensagem.isNull() ? QString() : mensagem.asString();
        // The memo holds its lines apart whatever break the server wrote between them.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        m_memo1->setPlainText(text);
    }
    exec();
}

void TF_Erro::SpeedButton1Click(QObject *) { done(QDialog::Accepted); }

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    // The result is the shown text under its heading, an empty line, then the raw text under its
    // own heading, with CR LF after each entry, the last included.
    const QStringList entries{QStringLiteral("****** Mensagem Exibida ******"), memoText(), QString(),
                              QStringLiteral("****** Mensagem Técnica ******"), m_sMensagemTecnica};
    QString text;
    for (const QString &entry : entries)
        text += entry + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
}

void TF_Erro::showEvent(QShowEvent *event)
{
    // Puts the dialog's centre on the centre of the area left free by panels. On a free area of
    // 1920 by 1080 at the origin the centres are (959, 539) and (239, 103), so the corner goes to
    // (720, 436).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    m_memo1->setFocus(Qt::OtherFocusReason);
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    // Only "&OK", "Fechar" and the window's close command end the dialog, not Esc.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key stops it here; QDialog's own handler would reject the dialog on Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
