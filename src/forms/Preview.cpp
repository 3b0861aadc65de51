/*
 * Builds the preview window in code and connects its buttons, menu, zoom list and page box to the
 * report viewer. Execute() hands the report to the viewer and runs the modal loop; the show event
 * then resets the zoom and the m_executed flag through FormShow(), and the page box taking the
 * focus generates the report once in that showing. Afterwards the page box drives the viewer with
 * its keys and its number, and the viewer's signals write the current page and the status text
 * back. Menu entries for printing, exporting and closing click the matching tool button, so each
 * of these actions has one path.
 */
#include "forms/Preview.h"

#include "forms/NumEdit.h"
#include "platform/reporting/OutlineView.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/text/Conversions.h"
#include "platform/ui/ModuleApplication.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korva::forms {

using reporting::ReportViewer;

namespace {

// Fills the zoom list and is searched again in AdrockComboBox1Change(), so a percentage added here
// needs no other change.
constexpr int kPercentages[] = {10, 25, 50, 75, 100, 150};

// A panel with the lowered bevel of a group box and its navy title on top.
QFrame *addGroup(QWidget *parent, QLayout *into, const char *name, const char *labelName, const QString &title,
                 QSize size)
{
    // The returned frame already has a QVBoxLayout holding the title; callers add their own row
    // through layout(), which the cast to QVBoxLayout for the paging group relies on.
    auto *group = new QFrame(parent);
    group->setObjectName(QLatin1String(name));
    group->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    group->setFixedSize(size);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(3, 1, 3, 2);
    layout->setSpacing(1);
    auto *label = new QLabel(title, group);
    label->setObjectName(QLatin1String(labelName));
    label->setStyleSheet(QStringLiteral("color: navy"));
    layout->addWidget(label);
    into->addWidget(group);
    return group;
}

} // namespace

// Widgets are owned by Qt parents, so the raw member pointers need no deletion. Some handlers
// connected early use m_viewer, which is created further down; that works because they run only on
// later events, not during construction.
TF_Preview::TF_Preview(QWidget *parent) : Guarded<QDialog>(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto *toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(55);
    // Passing toolBar as parent installs this layout on it; addToolButton() looks it up through
    // toolBar->layout(), so it must exist before the first button is made.
    auto *tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(0);
    m_bSair = addToolButton(toolBar, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    m_bSair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_bImprime =
        addToolButton(toolBar, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    m_bImprime->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_bExportar =
        addToolButton(toolBar, "B_Exportar", QStringLiteral("E&xportar"), QStringLiteral("Exportar o relatório"));
    m_bExportar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Hidden until Execute() is given an export function; the menu entry Exportar1 follows the
    // same rule.
    m_bExportar->setVisible(false);
    connect(m_bSair, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](bool) { B_SairClick(m_bSair); }));
    connect(m_bImprime, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](bool) { B_ImprimeClick(m_bImprime); }));
    connect(m_bExportar, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](bool) { B_ExportarClick(m_bExportar); }));
    auto *divider = new QFrame(toolBar);
    divider->setObjectName(QStringLiteral("ToolButton7"));
    divider->setFixedWidth(8);
    tools->addWidget(divider);

    auto *panel4 = new QWidget(toolBar);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *groups = new QHBoxLayout(panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    QFrame *paging = addGroup(panel4, groups, "Panel2", "Label2", QStringLiteral("Paginação"), QSize(155, 49));
    auto *pagingRow = new QHBoxLayout;
    pagingRow->setSpacing(1);
    qobject_cast<QVBoxLayout *>(paging->layout())->addLayout(pagingRow);
    pagingRow->addWidget(addPageButton(paging, "SpeedButton3", QStyle::SP_MediaSkipBackward,
                                       QStringLiteral("Primeira página"), &TF_Preview::SpeedButton3Click));
    pagingRow->addWidget(addPageButton(paging, "SpeedButton4", QStyle::SP_MediaSeekBackward,
                                       QStringLiteral("Página anterior"), &TF_Preview::SpeedButton4Click));
    m_numEdit1 = new TNumEdit(paging);
    m_numEdit1->setObjectName(QStringLiteral("NumEdit1"));
    m_numEdit1->setFixedSize(34, 24);
    m_numEdit1->setAlignment(TNumEdit::TextAlignment::Center);
    // Page numbers are whole, so the box's default of 2 decimals has to go; otherwise the first
    // page would show with a fractional part.
    m_numEdit1->setDecimals(0);
    m_numEdit1->setShowSeparator(true);
    QFont bold = m_numEdit1->font();
    bold.setBold(true);
    m_numEdit1->setFont(bold);
    m_numEdit1->setValue(1);
    m_numEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    m_numEdit1->OnEnter = [this](QObject *sender) { NumEdit1Enter(sender); };
    m_numEdit1->OnExit = [this](QObject *sender) { NumEdit1Exit(sender); };
    // key is passed on by reference, so the handler could swallow a press by setting it to 0.
    m_numEdit1->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(sender, key, shift);
    };
    pagingRow->addWidget(m_numEdit1);
    pagingRow->addWidget(addPageButton(paging, "SpeedButton5", QStyle::SP_MediaSeekForward,
                                       QStringLiteral("Próxima página"), &TF_Preview::SpeedButton5Click));
    pagingRow->addWidget(addPageButton(paging, "SpeedButton6", QStyle::SP_MediaSkipForward,
                                       QStringLiteral("Última página"), &TF_Preview::SpeedButton6Click));

    QFrame *zoomGroup = addGroup(panel4, groups, "Panel3", "Label3", QStringLiteral("Zoom"), QSize(138, 49));
    m_zoom = new QComboBox(zoomGroup);
    m_zoom->setObjectName(QStringLiteral("AdrockComboBox1"));
    m_zoom->setEditable(false);
    m_zoom->setToolTip(QStringLiteral("Zoom"));
    m_zoom->addItems(
        {QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal")});
    for (int percentage : kPercentages)
        m_zoom->addItem(QStringLiteral("%1%").arg(percentage));
    // 124 wide at the design's font; wider where the font's size or the screen's scale asks for it,
    // so that "Largura da Página" is never cut.
    const int zoomWidth = std::max(124, m_zoom->sizeHint().width());
    m_zoom->setFixedWidth(zoomWidth);
    // The 14 extra pixels keep the proportions of the design size: 124 + 14 = 138, the width given
    // to addGroup() above. A list widened to 150 gets a group of 164.
    zoomGroup->setFixedWidth(zoomWidth + 14);
    zoomGroup->layout()->addWidget(m_zoom);
    // textActivated fires on a choice by the user, not on setCurrentIndex(), and also when the
    // entry already shown is chosen again.
    connect(m_zoom, &QComboBox::textActivated, this,
            ui::ModuleApplication::guard(this, [this](const QString &) { AdrockComboBox1Change(m_zoom); }));
    tools->addWidget(panel4);
    tools->addStretch();
    main->addWidget(toolBar);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    main->addWidget(line);

    m_viewer = new ReportViewer(this);
    m_viewer->setObjectName(QStringLiteral("ppViewer1"));
    // Only the page box and the zoom list take the focus; the page box scrolls the viewer.
    m_viewer->setFocusPolicy(Qt::NoFocus);
    connect(m_viewer, &ReportViewer::pageChanged, this,
            ui::ModuleApplication::guard(this, [this](int) { ppViewer1PageChange(m_viewer); }));
    connect(m_viewer, &ReportViewer::statusChanged, this,
            ui::ModuleApplication::guard(this, [this](const QString &) { ppViewer1StatusChange(m_viewer); }));
    // Beside the pages, the outline of the report's groups, for reports whose groups have one.
    auto *pages = new QSplitter(this);
    // Created with the splitter as parent, the outline takes index 0 and the viewer added below
    // becomes index 1, the one that receives the stretch and so the spare width.
    auto *outline = new reporting::OutlineView(m_viewer, pages);
    outline->setObjectName(QStringLiteral("OutlineView"));
    connect(outline, &reporting::OutlineView::pageChosen, this,
            ui::ModuleApplication::guard(this, [this](int page) { m_viewer->goToPage(page); }));
    pages->addWidget(m_viewer);
    pages->setStretchFactor(1, 1);
    main->addWidget(pages, 1);

    auto *panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(15);
    auto *statusLayout = new QHBoxLayout(panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    m_status = new QLabel(QStringLiteral("..."), panel1);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setStyleSheet(QStringLiteral("color: black; font-weight: bold"));
    statusLayout->addWidget(m_status);
    main->addWidget(panel1);

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    addMenuItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), &TF_Preview::Imprime1Click);
    m_exportar1 = addMenuItem("Exportar1", QStringLiteral("Exportar"), QKeySequence(Qt::CTRL | Qt::Key_S),
                              &TF_Preview::Exportar1Click);
    // A hidden action also has its shortcut switched off, so Ctrl+S does nothing while there is no
    // export function.
    m_exportar1->setVisible(false);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    addMenuItem("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                &TF_Preview::Irparapgina1Click);
    addMenuItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TF_Preview::Zoom1Click);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    addMenuItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), &TF_Preview::Sair1Click);

    // Tab goes from the page box to the zoom list; the buttons are left out because they have
    // Qt::NoFocus.
    setTabOrder(m_numEdit1, m_zoom);
}

TF_Preview::~TF_Preview() = default;

// Adds the button to the tool bar's layout itself, so the order of the calls is the order on
// screen. NoFocus keeps a click from taking the focus out of the page box, which would fire its
// exit handler.
QToolButton *TF_Preview::addToolButton(QWidget *toolBar, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(65, 50);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    toolBar->layout()->addWidget(button);
    return button;
}

// Unlike addToolButton(), leaves placing the button to the caller, because the page box sits
// between the second and third buttons. The click is routed to the given member function with the
// button as sender.
QToolButton *TF_Preview::addPageButton(QWidget *group, const char *name, QStyle::StandardPixmap glyph,
                                       const QString &hint, void (TF_Preview::*handler)(QObject *))
{
    auto *button = new QToolButton(group);
    button->setObjectName(QLatin1String(name));
    button->setIcon(style()->standardIcon(glyph));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(25, 25);
    connect(button, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this, button, handler](bool) { (this->*handler)(button); }));
    return button;
}

// m_popupMenu1 must exist before the first call. The entry is returned so that the caller can hide
// it later, as is done for Exportar1.
QAction *TF_Preview::addMenuItem(const char *name, const QString &caption, const QKeySequence &shortcut,
                                 void (TF_Preview::*handler)(QObject *))
{
    QAction *item = m_popupMenu1->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    // The window holds the items too, so their shortcuts work wherever the focus is in it.
    item->setShortcutContext(Qt::WindowShortcut);
    addAction(item);
    connect(item, &QAction::triggered, this,
            ui::ModuleApplication::guard(this, [this, item, handler](bool) { (this->*handler)(item); }));
    return item;
}

// The report stays the caller's and must live until this returns, since the viewer generates it
// only after the window is shown. The export function is copied into m_exportar and stays there
// until the next call replaces it.
void TF_Preview::Execute(reporting::Report &report, const std::function<void()> &exportar)
{
    m_exportar = exportar;
    // Set on every call, so a window used again without an export function loses the button and
    // the menu entry it had before.
    m_bExportar->setVisible(bool(exportar));
    m_exportar1->setVisible(bool(exportar));
    m_viewer->setReport(&report);
    // Restored from maximized, the window takes the size the user last gave one, or most of the
    // screen the first time.
    static QSize lastSize;
    // lastSize is static: all windows of this class share it while the program runs, and it stays
    // invalid until the first Execute() ends.
    if (lastSize.isValid()) {
        resize(lastSize);
    } else if (const QScreen *shownOn = screen()) {
        // Four fifths of the free area: 1920 x 1040 gives 1536 x 832.
        resize(shownOn->availableSize() * 4 / 5);
    }
    // Comes after the resize so that the size set above is what the window returns to when the
    // user restores it.
    setWindowState(windowState() | Qt::WindowMaximized);
    // Runs however exec() is left, an exception included. While the window is maximized size()
    // would be the full screen, so normalGeometry() supplies the restored size instead.
    const auto keepSize = qScopeGuard(
        [this] { lastSize = isMaximized() && normalGeometry().isValid() ? normalGeometry().size() : size(); });
    exec();
}

void TF_Preview::guardedShowEvent(QShowEvent *event)
{
    Guarded<QDialog>::guardedShowEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not reach FormShow(), which would reset the zoom and let the report be
    // generated again in the same showing.
    if (!event->spontaneous())
        FormShow(this);
}

// popup() returns at once, unlike exec(); the menu is a member owned by the window, so it outlives
// this call.
void TF_Preview::contextMenuEvent(QContextMenuEvent *event) { m_popupMenu1->popup(event->globalPos()); }

void TF_Preview::FormShow(QObject *)
{
    // Clearing the flag makes the next NumEdit1Enter() generate the report again, so a reused
    // window does not keep the pages of an earlier showing.
    m_executed = false;
    // Page width again, also for a window shown before at another zoom; the list's change
    // handler does not run here.
    const QSignalBlocker quiet(m_zoom);
    m_zoom->setCurrentIndex(0);
    m_viewer->setZoom(reporting::ReportViewer::Zoom::PageWidth);
}

// Fires every time the page box takes the focus, for instance on coming back from the zoom list,
// hence the check on m_executed.
void TF_Preview::NumEdit1Enter(QObject *)
{
    if (m_executed)
        return;
    m_viewer->generate();
    // Set only after generate() has returned: if that throws, the flag stays false and the next
    // enter tries again.
    m_executed = true;
}

// Runs when the focus leaves the page box and, through NumEdit1KeyDown(), on Enter. The box's
// MinValue and MaxValue are both left at 0, so it does no range check of its own before this.
void TF_Preview::NumEdit1Exit(QObject *)
{
    // Going through fixed notation without decimals lets parseInteger() do the 32-bit check: 12
    // becomes "12" and then 12, while 3000000000 throws, and goToPage() is not reached.
    const qint32 page = text::parseInteger(QString::number(m_numEdit1->Value(), 'f', 0));
    m_viewer->goToPage(page);
}

// Turns the page box's keys into scrolling and paging of the viewer. No branch changes key, so the
// box still handles the press itself afterwards.
void TF_Preview::NumEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    QScrollBar *vertical = m_viewer->verticalScrollBar();
    QScrollBar *horizontal = m_viewer->horizontalScrollBar();
    const int step = vertical->singleStep();
    // The scroll position that shows the end of the page: with a range of 1000 and 400 visible it
    // is 600.
    const int bottom = m_viewer->verticalRange() - m_viewer->visibleHeight();
    // Keys on the numeric keypad carry KeypadModifier, which is masked out so that Ctrl with the
    // keypad's Home or End counts too. Ctrl+Shift does not, and scrolls within the page.
    const bool ctrlAlone = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes to the typed page while the focus stays in the box.
        NumEdit1Exit(sender);
        break;
    case Qt::Key_PageUp:
        if (vertical->value() != 0) {
            // With a single step of 20 this moves 200. The scroll bar clamps the value, so from
            // 100 it stops at the top, and only the next press turns back a page.
            vertical->setValue(vertical->value() - 10 * step);
        } else {
            m_viewer->previousPage();
            // Read afresh instead of using bottom, which was computed for the page just left; the
            // previous page may have another height. Landing at its end lets the reader go on
            // upwards.
            vertical->setValue(m_viewer->verticalRange() - m_viewer->visibleHeight());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical->value() == bottom) {
            m_viewer->nextPage();
            // The new page starts at its top, the counterpart of PageUp landing at the end.
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + 10 * step);
        }
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            m_viewer->lastPage();
        else
            vertical->setValue(bottom);
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            m_viewer->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - step);
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + step);
        break;
    default:
        break;
    }
}

void TF_Preview::SpeedButton3Click(QObject *) { m_viewer->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject *) { m_viewer->previousPage(); }
void TF_Preview::SpeedButton5Click(QObject *) { m_viewer->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject *) { m_viewer->lastPage(); }

// setValue() only rewrites the text and does not fire OnExit, so this does not lead back into
// goToPage(). If the box has the focus the number is selected, and typing replaces it.
void TF_Preview::ppViewer1PageChange(QObject *) { m_numEdit1->setValue(m_viewer->currentPage()); }

void TF_Preview::ppViewer1StatusChange(QObject *) { m_status->setText(m_viewer->statusText()); }

// Entries are recognised by their text, so the three captions must match those added in the
// constructor letter for letter. Their position in the list does not matter here.
void TF_Preview::AdrockComboBox1Change(QObject *)
{
    const QString entry = m_zoom->currentText();
    if (entry == QStringLiteral("Largura da Página")) {
        m_viewer->setZoom(ReportViewer::Zoom::PageWidth);
    } else if (entry == QStringLiteral("Página Inteira")) {
        m_viewer->setZoom(ReportViewer::Zoom::WholePage);
    } else if (entry == QStringLiteral("Tamanho Normal")) {
        m_viewer->setZoomPercentage(100);
    } else {
        for (int percentage : kPercentages) {
            // Rebuilds the caption as the constructor did: 75 gives "75%", and a match sets 75.
            // The entry "100%" has the same effect as "Tamanho Normal".
            if (entry == QStringLiteral("%1%").arg(percentage))
                m_viewer->setZoomPercentage(percentage);
        }
    }
    // Gives the focus back to the page box so that its scrolling keys work again right after a
    // zoom change.
    m_numEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick(QObject *) { m_viewer->print(); }
// Closing the dialog ends exec(), which lets Execute() store the size and return.
void TF_Preview::B_SairClick(QObject *) { close(); }
void TF_Preview::B_ExportarClick(QObject *)
{
    // Calling an empty std::function throws, so the handler does nothing when no export function
    // was given.
    if (m_exportar)
        m_exportar();
}
// click() emits the button's clicked signal, so the menu entry runs the same guarded handler as
// the tool bar.
void TF_Preview::Imprime1Click(QObject *) { m_bImprime->click(); }
void TF_Preview::Exportar1Click(QObject *) { m_bExportar->click(); }
// Entering the box selects its whole text, ready to be typed over; the jump follows on Enter or
// when the focus leaves.
void TF_Preview::Irparapgina1Click(QObject *) { m_numEdit1->setFocus(); }
// If the page box had the focus, this makes it leave, so NumEdit1Exit() goes to the number typed
// there first.
void TF_Preview::Zoom1Click(QObject *) { m_zoom->setFocus(); }
void TF_Preview::Sair1Click(QObject *) { m_bSair->click(); }

} // namespace korva::forms
