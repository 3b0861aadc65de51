/*
 * Offers a modal lookup over a caller's SELECT, narrowed by a field, an operator and a value. Open
 * wraps and opens the SELECT, fills the search area from the fields of the open query, and leaves
 * the modal run and the result to showModally. Each search has the SearchArea apply its choices to
 * the same query and then reopens it. The rows stay on show after a search, even a single one,
 * until the user accepts or cancels.
 */
#include "lookup/PesquisaGlobal2.h"

#include "lookup/PopupMenuKeys.h"
#include "lookup/Predicate.h"
#include "lookup/WaitCursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using korva::ui::ModuleApplication;

namespace {

korva::lookup::LookupDialog::Frame frame()
{
    return {QStringLiteral("ToolBar1"),
            QStringLiteral("ToolButton1"),
            QStringLiteral("DBGrid1"),
            QStringLiteral("&Pesquisar"),
            QStringLiteral("Localizar1"),
            QStringLiteral("&Localizar"),
            QSize(705, 440)};
}

// The order matters to callers, since DefaultOperator is a 1-based position in this list: 1 is
// "Contendo", 4 is "=" and 9 is "<>". Inserting an entry would shift the meaning of the numbers
// they pass.
QStringList operators()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

} // namespace

// The base class is constructed before m_search, which is why panel1() can already be handed to it
// here.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : LookupDialog(frame(), parent), m_search(panel1(), operators())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    QWidget *area = panel1();
    area->setFixedHeight(51);
    QFont bold = m_search.ComboBox2->font();
    bold.setBold(true);
    m_search.ComboBox2->setFont(bold);
    m_pesquisa = new QToolButton(area);
    m_pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    m_pesquisa->setText(QStringLiteral("&Pesquisar"));
    m_pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pesquisa->setAutoRaise(true);
    m_pesquisa->setFixedSize(81, 21);
    m_pesquisa->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QGridLayout(area);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(1);
    layout->addWidget(m_search.ComboBox1, 0, 0);
    layout->addWidget(m_search.ComboBox2, 0, 1);
    layout->addWidget(m_search.Word_Search, 0, 2, 1, 2);
    layout->addWidget(m_search.RadioMaiuscula, 1, 0);
    layout->addWidget(m_search.RadioMinuscula, 1, 1);
    layout->addWidget(m_search.RadioIdentico, 1, 2);
    layout->addWidget(m_pesquisa, 1, 3);
    // Column 4 holds no widget; it takes up the spare width and keeps the controls together on the
    // left.
    layout->setColumnStretch(4, 1);
    setTabOrder(m_search.ComboBox1, m_search.ComboBox2);
    setTabOrder(m_search.ComboBox2, m_search.Word_Search);
    // Tab visits RadioMinuscula before RadioMaiuscula, although the layout places them the other
    // way round.
    setTabOrder(m_search.Word_Search, m_search.RadioMinuscula);
    setTabOrder(m_search.RadioMinuscula, m_search.RadioMaiuscula);
    setTabOrder(m_search.RadioMaiuscula, m_search.RadioIdentico);

    // The dialog and the grid share the first menu, where Enter accepts; the search area has the
    // second, where Enter searches.
    menuKeys().attach(this, popupMenu1());
    menuKeys().attach(grid(), popupMenu1());
    menuKeys().attach(area, popupMenu2());
    connect(m_pesquisa, &QToolButton::clicked, this,
            ModuleApplication::guard(this, [this](bool) { B_PesquisaClick(); }));
    // orderByTitle relies on the ORDER BY marker that wrappedSelect put into the text in Open.
    connect(grid(), &korva::lookup::LookupGrid::titleClicked, this,
            ModuleApplication::guard(this, [this](int column) { orderByTitle(column); }));
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor) const
{
    return korva::lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal2::searchCommand() { B_PesquisaClick(); }

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    // Opening comes first because the field names for ComboBox1 are known only from the open
    // query.
    openLines(wrappedSelect(SQL));
    const bool searching = Style == pgWordSearch;
    showSearch(m_pesquisa, searching);
    if (searching) {
        m_search.fillFields(Query().fieldNames());
        // Both defaults are chosen after fillFields, when the field list has its entries. They
        // count from 1, so DefaultField 2 selects the second field of the SELECT.
        korva::lookup::SearchArea::choose(m_search.ComboBox1, DefaultField);
        korva::lookup::SearchArea::choose(m_search.ComboBox2, DefaultOperator);
    }
    // The query is closed when this returns, so the value is all that the caller gets from the
    // row.
    return showModally(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    const korva::lookup::WaitCursor wait;
    // applyTo puts the chosen condition on the query before it is opened. Going through
    // changeQuery makes the grid show the new rows and refit its columns.
    changeQuery([this](korva::db::Query &query) {
        m_search.applyTo(query);
        query.open();
    });
}

void TF_PesquisaGlobal2::guardedShowEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // isVisibleTo asks whether the panel itself was hidden by showSearch, whatever the state of
    // the dialog. Without a search area the focus is left to Qt.
    if (panel1()->isVisibleTo(this))
        m_search.Word_Search->setFocus();
}
