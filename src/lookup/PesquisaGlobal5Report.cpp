/*
 * Runs a modal lookup over the caller's SQL and returns the chosen values as texts. Open wraps the
 * statement, binds its fields to grid columns, fills the search lists and enters the modal loop.
 * The show event queues the first search, and each search rebuilds the query text from the base
 * lines before adding its conditions. The tick buttons and the double click write SEL into the
 * query's rows, which buildList reads back once the dialog is accepted. Setup, searches and result
 * all read parametrosPesquisa, so it must stay filled until the list is built.
 */
#include "lookup/PesquisaGlobal5Report.h"

#include "lookup/ClauseMarkers.h"
#include "lookup/PopupMenuKeys.h"
#include "lookup/Predicate.h"
#include "lookup/TickGridModel.h"
#include "lookup/WaitCursor.h"
#include "platform/core/Error.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

using korva::lookup::TickGridModel;
using korva::ui::ModuleApplication;

namespace {

korva::lookup::LookupDialog::Frame frame()
{
    return {QStringLiteral("ToolBar2"),
            QStringLiteral("ToolButton2"),
            QStringLiteral("cxGrid1"),
            QStringLiteral("&Localizar"),
            QStringLiteral("Localizar1"),
            QStringLiteral("Localizar"),
            QSize(526, 380)};
}

QWidget *panel(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

// The button takes no focus, so a click leaves the keyboard in the grid or the search text.
QToolButton *glyphButton(const QString &name, const QString &hint, QStyle::StandardPixmap glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setAutoRaise(true);
    button->setFixedSize(28, 27);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The text of a value; a null has none.
QString textOf(const korva::db::Field &field)
{
    // Throwing here ends buildList at the first null result value; the texts added before it stay
    // in the list.
    if (field.isNull())
        throw korva::ConversionError(QStringLiteral("A null value of field '%1' has no text").arg(field.name()));
    return field.asString();
}

} // namespace

// The base dialog is built before m_search, so panel1() can already take the search controls. The
// layouts below then move those controls into their own panels.
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : LookupDialog(frame(), parent), m_search(panel1(), korva::lookup::SearchArea::standardOperators())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    keepColumnWidths();
    m_localiza = addSearchButton(m_search.Word_Search);

    // Search area: fields, operators and text above the active filter; case options at the right.
    QWidget *area = panel1();
    area->setFixedHeight(57);
    auto *areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *panel4 = panel(QStringLiteral("Panel4"), area);
    auto *panel4Layout = new QVBoxLayout(panel4);
    panel4Layout->setContentsMargins(4, 2, 4, 0);
    panel4Layout->setSpacing(0);
    QWidget *panel5 = panel(QStringLiteral("Panel5"), panel4);
    panel5->setFixedHeight(35);
    auto *panel5Layout = new QHBoxLayout(panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    m_search.ComboBox1->setParent(panel5);
    m_search.ComboBox2->setParent(panel5);
    m_search.Word_Search->setParent(panel5);
    panel5Layout->addWidget(m_search.ComboBox1);
    panel5Layout->addWidget(m_search.ComboBox2);
    panel5Layout->addWidget(m_search.Word_Search);
    panel5Layout->addStretch(1);
    m_pnlAtivo = panel(QStringLiteral("pnlAtivo"), panel4);
    m_pnlAtivo->setFixedHeight(22);
    auto *activeLayout = new QHBoxLayout(m_pnlAtivo);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    m_chkAtivos = new QCheckBox(QStringLiteral("Ativos"), m_pnlAtivo);
    m_chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    m_chkAtivos->setChecked(true);
    m_chkInativos = new QCheckBox(QStringLiteral("Inativos"), m_pnlAtivo);
    m_chkInativos->setObjectName(QStringLiteral("chkInativos"));
    activeLayout->addWidget(m_chkAtivos);
    activeLayout->addWidget(m_chkInativos);
    activeLayout->addStretch(1);
    panel4Layout->addWidget(panel5);
    panel4Layout->addWidget(m_pnlAtivo);
    panel4Layout->addStretch(1);
    QWidget *panel3 = panel(QStringLiteral("Panel3"), area);
    panel3->setMinimumWidth(87);
    auto *options = new QVBoxLayout(panel3);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    // Radio buttons exclude each other among siblings, so the three must share one parent.
    for (QRadioButton *option : {m_search.RadioMaiuscula, m_search.RadioMinuscula, m_search.RadioIdentico}) {
        option->setParent(panel3);
        options->addWidget(option);
    }
    areaLayout->addWidget(panel4, 1);
    areaLayout->addWidget(panel3);

    // The grid with the tick column, the user's own sorting by a title and a filter per column.
    m_model = new TickGridModel(Query(), this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Sorting compares what the model gives for UserRole, while the column filter keeps the
    // proxy's default and matches the display text.
    m_proxy->setSortRole(Qt::UserRole);
    setGridModel(m_model, m_proxy);
    // Enabling sorting sorts at once by the header's current indicator. Section -1 set beforehand
    // means no column, so the rows start in the query's order.
    grid()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid()->setSortingEnabled(true);
    grid()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid()->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette selection = grid()->palette();
    // Both colour groups are set so that the selected row looks the same when the window loses
    // activation.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selection.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        selection.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    grid()->setPalette(selection);

    m_pnlMultiplasSelecao = panel(QStringLiteral("pnlMultiplasSelecao"), this);
    m_pnlMultiplasSelecao->setFixedHeight(25);
    auto *tickLayout = new QHBoxLayout(m_pnlMultiplasSelecao);
    tickLayout->setContentsMargins(2, 0, 2, 0);
    tickLayout->setSpacing(0);
    QToolButton *all = glyphButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                   QStyle::SP_DialogApplyButton, m_pnlMultiplasSelecao);
    QToolButton *none = glyphButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                                    QStyle::SP_DialogDiscardButton, m_pnlMultiplasSelecao);
    QToolButton *invert = glyphButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"),
                                      QStyle::SP_BrowserReload, m_pnlMultiplasSelecao);
    tickLayout->addWidget(all);
    tickLayout->addWidget(none);
    tickLayout->addWidget(invert);
    tickLayout->addStretch(1);
    layout()->addWidget(m_pnlMultiplasSelecao);

    // Keys typed in Word_Search try popupMenu2 first and then popupMenu1, because the dialog is
    // further out in the parent chain.
    menuKeys().attach(this, popupMenu1());
    menuKeys().attach(m_search.Word_Search, popupMenu2());
    // clicked comes from the user's action and not from setChecked, so resetting the boxes in code
    // starts no search through it.
    connect(m_chkAtivos, &QCheckBox::clicked, this,
            ModuleApplication::guard(this, [this](bool) { B_LocalizaClick(); }));
    connect(m_chkInativos, &QCheckBox::clicked, this,
            ModuleApplication::guard(this, [this](bool) { B_LocalizaClick(); }));
    connect(all, &QToolButton::clicked, this,
            ModuleApplication::guard(this, [this](bool) { b_SelecionarTodosClick(); }));
    connect(none, &QToolButton::clicked, this,
            ModuleApplication::guard(this, [this](bool) { b_DesmarcarTodosClick(); }));
    connect(invert, &QToolButton::clicked, this,
            ModuleApplication::guard(this, [this](bool) { b_InverterSelecaoClick(); }));
    connect(grid()->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            ModuleApplication::guard(this, [this](const QPoint &at) {
                chooseColumnFilter(grid()->horizontalHeader()->logicalIndexAt(at));
            }));
    LimparParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

QString TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor) const
{
    return korva::lookup::predicate(operador, valor);
}

// Assigning a fresh object resets all parameters together, including any added to the type later.
void TF_PesquisaGlobal5Report::LimparParametros() { parametrosPesquisa = TParametrosPesquisa(); }

QStringList TF_PesquisaGlobal5Report::baseLines() const { return baseLines(parametrosPesquisa.Sql); }

// The caller's SQL becomes a subquery, so searches can filter on its result columns by name
// whatever clauses it has itself. Each marker is a line of its own, which lets a search replace
// the WHERE line without parsing the statement.
QStringList TF_PesquisaGlobal5Report::baseLines(const QString &sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "),
            QString::fromLatin1(korva::lookup::kWhereMarker), QString::fromLatin1(korva::lookup::kOrderByMarker)};
}

void TF_PesquisaGlobal5Report::MontarSqlBase() { openLines(baseLines()); }

// Prepares model, query and search lists in that order, then blocks in exec until the dialog
// closes. The searches run inside exec, so the query's rows at the end are those of the last
// search.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Declared outside the try so that texts collected before a failure still reach the caller.
    std::unique_ptr<QStringList> list;
    try {
        TParametrosPesquisa &p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        m_pnlMultiplasSelecao->setVisible(multi);
        // The dialog can be opened repeatedly with other statements, so the hidden columns, the
        // bindings and the column filter of the previous call are dropped here.
        m_hiddenColumns.clear();
        if (!multi)
            m_hiddenColumns.push_back(TickGridModel::kTickColumn);
        // Without a given field name, the text ATIVO anywhere in the statement, in either letter
        // case, switches the active filter on with a column of that name.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        m_activeFilter = !p.nomeCampoAtivo.isEmpty();
        m_pnlAtivo->setVisible(m_activeFilter);
        m_model->clearBindings();
        m_model->setTicking(multi);
        m_model->setActiveFilter(m_activeFilter);
        m_model->setTickHeaderEmpty(multi);
        // The flag column stays hidden even when the filter is on; it is bound below for the
        // model's own use.
        m_hiddenColumns.push_back(TickGridModel::kActiveColumn);
        if (m_activeFilter)
            m_model->bind(TickGridModel::kActiveColumn, p.nomeCampoAtivo);
        m_proxy->setFilterRegularExpression(QString());

        // This must come before fieldNames(), which has to describe the statement of this call.
        MontarSqlBase();
        showSearch(m_localiza, true);

        const QStringList names = Query().fieldNames();
        m_search.fillFields(names);
        int active = -1;
        int sel = -1;
        for (int i = 0; i < names.size(); ++i) {
            const QString upper = names[i].toUpper();
            if (upper == p.nomeCampoAtivo)
                active = i;
            if (multi && upper == QLatin1String("SEL"))
                sel = i;
            // With multi-selection field i sits in column i. Otherwise everything moves one to the
            // right, past the hidden tick column: fields 0, 1 and 2 go to columns 1, 2 and 3.
            m_model->bind(multi ? i : i + 1, names[i]);
        }
        if (active >= 0)
            m_search.ComboBox1->removeItem(active);
        // Counted after the active field left the list but before SEL does. For the fields ID,
        // NOME, ATIVO without multi-selection n is 2, so columns 3 to 9 are hidden and columns 1
        // and 2 stay visible.
        const int n = m_search.ComboBox1->count();
        for (int column = multi ? n : n + 1; column <= 9; ++column)
            m_hiddenColumns.push_back(column);
        // Because SEL is still counted, SEL plus three other fields gives 4 and the columns are
        // fitted to their content.
        const bool fitColumns = n > 3;
        if (sel >= 0)
            m_search.ComboBox1->removeItem(sel);
        // The defaults are 1-based positions in the lists as they stand now, so the removals above
        // have to come first.
        korva::lookup::SearchArea::choose(m_search.ComboBox1, p.DefaultField.toInt());
        korva::lookup::SearchArea::choose(m_search.ComboBox2, p.DefaultOperator.toInt());
        // Tells guardedShowEvent to put the focus in the search text instead of the grid.
        m_searchFlag = 1;
        // Hiding comes before the layout, since layColumnsOut asks whether the tick column is
        // hidden.
        afterQueryChange();
        layColumnsOut(fitColumns);

        if (exec() == QDialog::Accepted) {
            // The list is created only on acceptance; a cancelled dialog therefore returns a null
            // pointer, not an empty list.
            list = std::make_unique<QStringList>();
            buildList(*list);
            // Only after buildList, which still needs ResultField and the multi-selection switch.
            LimparParametros();
        }
        // Runs after acceptance and cancel alike, and after the list has been read from the open
        // query.
        changeQuery([](korva::db::Query &query) { query.close(); });
    } catch (const std::exception &) {
        LimparParametros();
    }
    return list;
}

// Reads the result from the query, which must still be open. ResultField counts from 1 for a
// single choice, so 2 reads field index 1. With multi-selection it is used as the index itself:
// with SEL as field 0, 2 reads the second field after SEL.
void TF_PesquisaGlobal5Report::buildList(QStringList &list)
{
    korva::db::Query &query = Query();
    const int resultField = parametrosPesquisa.ResultField.toInt();
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        standOnGridRow();
        list << textOf(query.field(resultField - 1));
        return;
    }
    query.first();
    // A lone row is returned whether or not it is ticked.
    if (query.recordCount() == 1) {
        list << textOf(query.field(resultField));
        return;
    }
    // Walks the query and not the proxy, so ticked rows that a column filter hides are returned
    // too, in the query's order.
    for (query.first(); !query.eof(); query.next())
        if (query.fieldByName(QStringLiteral("SEL")).asInteger() == 1)
            list << textOf(query.field(resultField));
}

// Cancelling clears the parameters here. On acceptance they are kept, because Open reads them
// after exec returns and clears them itself.
void TF_PesquisaGlobal5Report::done(int result)
{
    if (result != QDialog::Accepted)
        LimparParametros();
    LookupDialog::done(result);
}

void TF_PesquisaGlobal5Report::searchCommand() { B_LocalizaClick(); }

// Starts again from the base lines, so conditions of an earlier search never pile up. The typed
// condition goes in first, then the active or inactive restriction, and the query is reopened
// within one model change so that the views reload once.
void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    // With neither box checked no row could qualify, so the user is told and the current rows
    // stay.
    if (m_activeFilter && !m_chkAtivos->isChecked() && !m_chkInativos->isChecked()) {
        korva::ui::messageBox(this, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                              korva::ui::MessageIcon::Information);
        return;
    }
    {
        // The inner block ends the wait cursor's life before oneHitRule, which may close the
        // dialog.
        const korva::lookup::WaitCursor wait;
        changeQuery([this](korva::db::Query &query) {
            query.setSql(baseLines());
            m_search.applyTo(query);
            // The AND continues the WHERE condition that applyTo wrote, so it must follow it.
            // Ativos alone adds " AND ATIVO = 1 " for a column ATIVO; both boxes checked add an
            // empty line and leave the rows unrestricted.
            if (m_activeFilter) {
                const QString flag = QStringLiteral(" AND ") + parametrosPesquisa.nomeCampoAtivo;
                if (m_chkAtivos->isChecked() && !m_chkInativos->isChecked())
                    query.addLine(flag + QStringLiteral(" = 1 "));
                else if (m_chkInativos->isChecked() && !m_chkAtivos->isChecked())
                    query.addLine(flag + QStringLiteral(" = 0 "));
                else
                    query.addLine(QString());
            }
            query.close();
            query.open();
        });
    }
    oneHitRule();
}

// Sets the state of every column, shown as well as hidden, so a column hidden by an earlier Open
// comes back when the new list omits it.
void TF_PesquisaGlobal5Report::afterQueryChange()
{
    for (int column = 0; column < TickGridModel::kColumns; ++column)
        grid()->setColumnHidden(column, std::find(m_hiddenColumns.begin(), m_hiddenColumns.end(), column) !=
                                            m_hiddenColumns.end());
}

void TF_PesquisaGlobal5Report::layColumnsOut(bool fitColumns)
{
    // Automatic width: the columns fill the grid's width, as wide as the user left them;
    // otherwise each fits its content. Searches keep the widths (the grid's columns stay).
    grid()->horizontalHeader()->setStretchLastSection(!fitColumns);
    if (fitColumns)
        grid()->resizeColumnsToContents();
    // Set after the fitting, which would otherwise size the tick column by its content.
    if (!grid()->isColumnHidden(TickGridModel::kTickColumn))
        grid()->setColumnWidth(TickGridModel::kTickColumn, 41);
    if (grid()->columnWidth(1) < 50)
        grid()->setColumnWidth(1, 50);
}

// With multi-selection the clicked row is ticked before accepting, so it joins the rows ticked
// earlier. An empty query has no row to choose, and the dialog stays open.
void TF_PesquisaGlobal5Report::gridDoubleClick()
{
    if (Query().isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        standOnGridRow();
        m_model->tickCurrent(1);
        m_model->refresh();
    }
    B_OKClick();
}

// Calls `value` with a row's present SEL and stores what it returns. The bookmark takes the query
// back to its row afterwards, and the model is refreshed once at the end instead of per row.
void TF_PesquisaGlobal5Report::tickShownRows(qint64 (*value)(qint64 sel))
{
    korva::db::Query &query = Query();
    if (query.isEmpty())
        return;
    const korva::db::Query::Bookmark mark = query.bookmark();
    // The proxy's rows are those that pass the column filter, so filtered-out rows keep their
    // ticks. Each one is mapped to its source row, as sorting gives the grid another order than
    // the query.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        query.moveTo(grid()->sourceRow(row));
        m_model->tickCurrent(value(query.fieldByName(QStringLiteral("SEL")).asInteger()));
    }
    query.gotoBookmark(mark);
    query.freeBookmark(mark);
    m_model->refresh();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    tickShownRows([](qint64) -> qint64 { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    tickShownRows([](qint64) -> qint64 { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    // Any non-zero SEL counts as ticked and becomes 0; a cleared row gets 1, the value buildList
    // looks for.
    tickShownRows([](qint64 sel) -> qint64 { return sel != 0 ? 0 : 1; });
}

// Offers the column's distinct texts in a menu and filters the grid by the one picked. The proxy
// holds a single key column and pattern, so a new choice replaces the filter of another column.
void TF_PesquisaGlobal5Report::chooseColumnFilter(int column)
{
    // logicalIndexAt gives -1 for a click beyond the last title.
    if (column < 0)
        return;
    // Taken from the source model, so values hidden by the present filter can still be chosen; the
    // set sorts them and drops duplicates.
    std::set<QString> values;
    for (int row = 0; row < m_model->rowCount(); ++row)
        values.insert(m_model->index(row, column).data().toString());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("FilterMenu"));
    QAction *everything = menu.addAction(QStringLiteral("(Todos)"));
    for (const QString &value : values)
        menu.addAction(value)->setData(value);
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    m_proxy->setFilterKeyColumn(column);
    m_proxy->setFilterRegularExpression(
        chosen == everything ? QString()
                             : QStringLiteral("^") + QRegularExpression::escape(chosen->data().toString()) + u'$');
    grid()->showQueryRow();
}

// Every showing begins with active rows only. Signals are blocked while the boxes change, so the
// one search is the call below.
void TF_PesquisaGlobal5Report::FormShow()
{
    {
        const QSignalBlocker blockAtivos(m_chkAtivos);
        const QSignalBlocker blockInativos(m_chkInativos);
        m_chkInativos->setChecked(false);
        m_chkAtivos->setChecked(true);
    }
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::guardedShowEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_searchFlag == 1)
        m_search.focusWords();
    else
        grid()->setFocus();
    // The first search runs once the modal loop is up, so that a single hit can close it.
    QTimer::singleShot(0, this, ModuleApplication::guard(this, [this] { FormShow(); }));
}
