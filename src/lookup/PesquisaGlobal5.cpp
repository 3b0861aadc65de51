/*
 * Offers a modal lookup over a caller's SELECT that ends by itself when a search finds exactly one
 * row. Open builds the text, with a first order if one is given, opens it, sets up the search area
 * and runs the dialog. Searches go through B_LocalizaClick, which reopens the query and then
 * applies the one-hit rule. A ROWID column stays in the query and can still be the result, but is
 * kept out of the grid and the field list.
 */
#include "lookup/PesquisaGlobal5.h"

#include "lookup/PopupMenuKeys.h"
#include "lookup/Predicate.h"
#include "lookup/QueryModel.h"
#include "lookup/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using korva::ui::ModuleApplication;

namespace {

korva::lookup::LookupDialog::Frame frame()
{
    return {QStringLiteral("ToolBar2"),
            QStringLiteral("ToolButton2"),
            QStringLiteral("DBGrid1"),
            QStringLiteral("&Localizar"),
            QStringLiteral("Localizar1"),
            QStringLiteral("Localizar"),
            QSize(540, 438)};
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : LookupDialog(frame(), parent), m_search(panel1(), korva::lookup::SearchArea::standardOperators())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    m_localiza = addSearchButton(m_search.Word_Search);

    QWidget *area = panel1();
    area->setFixedHeight(54);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(m_search.ComboBox1);
    row->addWidget(m_search.ComboBox2);
    row->addWidget(m_search.Word_Search);
    row->addStretch(1);
    auto *options = new QVBoxLayout;
    options->setSpacing(0);
    options->addWidget(m_search.RadioMaiuscula);
    options->addWidget(m_search.RadioMinuscula);
    options->addWidget(m_search.RadioIdentico);
    row->addLayout(options);

    menuKeys().attach(this, popupMenu1());
    menuKeys().attach(grid(), popupMenu1());
    // Only the word field gets the second menu, so Enter searches from there.
    menuKeys().attach(m_search.Word_Search, popupMenu2());
    connect(grid(), &korva::lookup::LookupGrid::titleClicked, this,
            ModuleApplication::guard(this, [this](int column) { orderByTitle(column); }));
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return korva::lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal5::searchCommand() { B_LocalizaClick(); }

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    QStringList lines = wrappedSelect(SQL);
    // The order goes on the last line, after the markers. The name is trimmed and quoted, so "
    // NOME " gives ORDER BY "NOME" and must match the column's case; a blank name adds no line.
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY \"") + OrderField.trimmed() + u'"';
    openLines(lines);

    const bool searching = Style == pgWordSearch;
    showSearch(m_localiza, searching);
    // Set before showModally, because guardedShowEvent reads it to place the focus.
    m_searchFlag = searching ? 1 : 0;
    if (searching) {
        m_search.fillFields(Query().fieldNames());
        int rowid = -1;
        for (int i = 0; i < m_search.ComboBox1->count(); ++i)
            if (m_search.ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        // The default is chosen while ROWID is still listed, because DefaultField counts it. With
        // ROWID, CODIGO, NOME and a default of 2, CODIGO is selected and stays so after the
        // removal; removing first would select NOME.
        korva::lookup::SearchArea::choose(m_search.ComboBox1, DefaultField);
        if (rowid >= 0)
            m_search.ComboBox1->removeItem(rowid);
        korva::lookup::SearchArea::choose(m_search.ComboBox2, DefaultOperator);
    }
    return showModally(ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        // The inner block ends the wait cursor before the one-hit rule can accept the dialog.
        const korva::lookup::WaitCursor wait;
        changeQuery([this](korva::db::Query &query) {
            m_search.applyTo(query);
            query.open();
        });
    }
    // This has to stay the last step: with two or more rows oneHitRule ends the command, so
    // nothing after it would run. When the query does not open, it is not reached.
    oneHitRule();
}

// Runs after each open, search and title click, since a reopened query may bring its columns back
// visible. The name is compared in upper case, so "rowid" is hidden too.
void TF_PesquisaGlobal5::afterQueryChange()
{
    const auto *model = grid()->queryModel();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->fieldName(column).toUpper() == QLatin1String("ROWID"))
            grid()->setColumnHidden(column, true);
}

void TF_PesquisaGlobal5::guardedShowEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a search area the grid takes the focus, so the arrow keys move through the rows at
    // once.
    if (m_searchFlag == 1)
        m_search.focusWords();
    else
        grid()->setFocus();
}
