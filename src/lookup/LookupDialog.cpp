/*
 * Builds the common body of a search dialog and runs it as a modal question whose answer is one
 * field of the chosen row. Buttons, menu items and shortcuts lead to the same few handlers, and
 * searchCommand does the actual search. The rows come from m_query, which the grid shows through a
 * model; its text is laid out by wrappedSelect so that conditions and ordering can later be
 * exchanged at the marker lines. showModally waits for OK or cancel, reads the value and closes
 * the query.
 */
#include "lookup/LookupDialog.h"

#include "lookup/ClauseMarkers.h"
#include "lookup/PopupMenuKeys.h"
#include "lookup/QueryModel.h"
#include "lookup/WaitCursor.h"
#include "platform/core/Error.h"
#include "platform/ui/CentreOnOpener.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva::lookup {

namespace {

QToolButton *toolButton(const QString &name, const QString &caption, QWidget *parent, bool navy)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFixedHeight(26);
    button->setMinimumWidth(60);
    // Clicking a button leaves the keyboard focus in the search field or the grid.
    button->setFocusPolicy(Qt::NoFocus);
    if (navy) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        button->setStyleSheet(QStringLiteral("color: navy"));
    }
    return button;
}

QWidget *whitePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    // Without this the widget would not paint its palette's window colour.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    return panel;
}

QAction *menuItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &keys)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(keys);
    return action;
}

} // namespace

// Stacks tool bar, Panel1 and grid from top to bottom, taking from frame the size, names and
// captions that differ between dialogs. Panel1 is left empty here.
LookupDialog::LookupDialog(const Frame &frame, QWidget *parent) : Guarded<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(frame.clientSize);
    new ui::CentreOnOpener(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QWidget *panelToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    panelToolBar->setFixedHeight(37);
    auto *toolBarColumn = new QVBoxLayout(panelToolBar);
    toolBarColumn->setContentsMargins(0, 0, 0, 0);
    toolBarColumn->setSpacing(0);
    QWidget *top = whitePanel(QStringLiteral("Panel_TopToolBar"), panelToolBar);
    top->setFixedHeight(5);
    toolBarColumn->addWidget(top);
    QWidget *toolBar = whitePanel(frame.toolBar, panelToolBar);
    toolBar->setFixedHeight(30);
    m_toolBarLayout = new QHBoxLayout(toolBar);
    m_toolBarLayout->setContentsMargins(2, 0, 2, 0);
    m_toolBarLayout->setSpacing(0);
    QToolButton *ok = toolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), toolBar, true);
    QToolButton *cancela = toolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), toolBar, true);
    auto *divider = new QFrame(toolBar);
    divider->setObjectName(frame.divider);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_tabela = toolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), toolBar, false);
    // Hidden, but kept in the layout because addToolBarWidget uses its position as the insertion
    // point.
    m_tabela->hide();
    m_toolBarLayout->addWidget(ok);
    m_toolBarLayout->addWidget(cancela);
    m_toolBarLayout->addWidget(divider);
    m_toolBarLayout->addWidget(m_tabela);
    m_toolBarLayout->addStretch(1);
    toolBarColumn->addWidget(toolBar);
    auto *bevel = new QFrame(panelToolBar);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    toolBarColumn->addWidget(bevel);
    outer->addWidget(panelToolBar);

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(m_panel1);

    m_grid = new LookupGrid(frame.grid, this);
    // The grid starts out on m_query itself, the query that openLines and orderByTitle reopen;
    // setGridModel can exchange the model.
    m_grid->setQueryModel(new QueryModel(m_query, this));
    outer->addWidget(m_grid, 1);

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_pesquisar1 = menuItem(m_popupMenu1, QStringLiteral("Pesquisar1"), frame.searchCaption, QKeySequence(Qt::Key_F3));
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    QAction *ok1 = menuItem(m_popupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    QAction *cancela1 =
        menuItem(m_popupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    m_popupMenu2 = new QMenu(this);
    m_popupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *localizar = menuItem(m_popupMenu2, frame.menu2Item, frame.menu2Caption, QKeySequence(Qt::Key_Return));
    m_keys = new PopupMenuKeys(this);

    using ui::ModuleApplication;
    connect(ok, &QToolButton::clicked, this, ModuleApplication::guard(this, [this](bool) { B_OKClick(); }));
    connect(cancela, &QToolButton::clicked, this, ModuleApplication::guard(this, [this](bool) { B_CancelaClick(); }));
    connect(ok1, &QAction::triggered, this, ModuleApplication::guard(this, [this](bool) { B_OKClick(); }));
    connect(cancela1, &QAction::triggered, this, ModuleApplication::guard(this, [this](bool) { B_CancelaClick(); }));
    connect(m_pesquisar1, &QAction::triggered, this, ModuleApplication::guard(this, [this](bool) { searchCommand(); }));
    // The focus moves to the grid only if searchCommand returns; an exception skips the move.
    connect(localizar, &QAction::triggered, this, ModuleApplication::guard(this, [this](bool) {
                searchCommand();
                m_grid->setFocus();
            }));
    connect(m_grid, &LookupGrid::gridDoubleClicked, this,
            ModuleApplication::guard(this, [this] { gridDoubleClick(); }));
}

LookupDialog::~LookupDialog() = default;

// done() ends the exec() in showModally, which decides by this result.
void LookupDialog::B_OKClick() { done(QDialog::Accepted); }

void LookupDialog::B_CancelaClick() { done(QDialog::Rejected); }

void LookupDialog::addToolBarWidget(QWidget *widget)
{
    // At first m_tabela has index 3, after OK, Cancela and the divider; a new widget takes 3 and
    // pushes it to 4, so widgets appear in the order they were added.
    m_toolBarLayout->insertWidget(m_toolBarLayout->indexOf(m_tabela), widget);
}

QToolButton *LookupDialog::addToolButton(const QString &name, const QString &caption)
{
    QToolButton *button = toolButton(name, caption, m_tabela->parentWidget(), false);
    addToolBarWidget(button);
    return button;
}

QToolButton *LookupDialog::addSearchButton(QLineEdit *words)
{
    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("Panel2"));
    divider->setFixedWidth(1);
    addToolBarWidget(divider);
    QToolButton *button = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    // The state is updated only by textChanged, so words should be empty when passed in; otherwise
    // the button stays off until the next edit.
    button->setEnabled(false);
    using ui::ModuleApplication;
    connect(button, &QToolButton::clicked, this, ModuleApplication::guard(this, [this](bool) { searchCommand(); }));
    connect(words, &QLineEdit::textChanged, this,
            ModuleApplication::guard(this, [button](const QString &text) { button->setEnabled(!text.isEmpty()); }));
    return button;
}

void LookupDialog::showSearch(QWidget *button, bool shown)
{
    button->setVisible(shown);
    m_panel1->setVisible(shown);
    // Disabling the action also stops its F3 shortcut while the search panel is hidden.
    m_pesquisar1->setEnabled(shown);
}

void LookupDialog::setGridModel(QueryModel *model, QAbstractItemModel *shown) { m_grid->setQueryModel(model, shown); }

void LookupDialog::standOnGridRow() { m_grid->syncQuery(); }

// The select becomes a subquery, so conditions and ordering can be added outside it. The WHERE
// marker stands at index 3 and the ORDER BY marker at 4, where replaceWhereLine and
// replaceOrderByLine find them.
QStringList LookupDialog::wrappedSelect(const QString &sql)
{
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), QString::fromLatin1(kWhereMarker),
            QString::fromLatin1(kOrderByMarker)};
}

void LookupDialog::openLines(const QStringList &lines)
{
    changeQuery([&](db::Query &query) {
        query.close();
        query.setSql(lines);
        query.open();
    });
}

QVariant LookupDialog::showModally(int resultField)
{
    const int result = exec();
    // Runs after the return value has been read, and for a cancelled dialog too, so the query is
    // closed in either case.
    const auto closed = qScopeGuard([this] { changeQuery([](db::Query &query) { query.close(); }); });
    if (result != QDialog::Accepted)
        return {};
    // Must come before the read below, which takes the value from the query and not from the grid.
    // resultField counts from 1, so 1 means field(0).
    standOnGridRow();
    return m_query.field(resultField - 1).value();
}

// Decides by row count: none leaves the dialog open, exactly one accepts it as if OK were clicked,
// and two or more show the first row and throw Abort, so the caller's remaining steps are skipped.
void LookupDialog::oneHitRule()
{
    if (m_query.isEmpty())
        return;
    if (m_query.recordCount() >= 2) {
        m_query.first();
        m_grid->showQueryRow();
        throw Abort();
    }
    B_OKClick();
}

void LookupDialog::orderByTitle(int column)
{
    const WaitCursor wait;
    const QString field = m_grid->queryModel()->fieldName(column);
    changeQuery([&](db::Query &query) {
        // This closes the query, hence the open() after it. An earlier title's order is replaced,
        // so one field sorts at a time.
        replaceOrderByLine(query, field);
        query.open();
    });
}

void LookupDialog::guardedKeyPressEvent(QKeyEvent *event)
{
    // Esc cancels only through a context menu that carries it.
    if (event->key() == Qt::Key_Escape)
        return;
    // Other keys get QDialog's own handling; passing Esc on would make it reject the dialog.
    QDialog::keyPressEvent(event);
}

} // namespace korva::lookup
