/*
 * Runs a modal lookup over a SELECT that the caller has already put into the query. Open prepares
 * the search area and opens the query through FormShow, shows the dialog, and on acceptance copies
 * the whole row before the query closes. A search changes only the WordSearch parameter and
 * reopens the same text. The copied row outlives the query, so GetResults can be asked after Open
 * has returned.
 */
#include "lookup/PesquisaGlobal.h"

#include "lookup/OrdenarPorTitulo.h"
#include "lookup/PopupMenuKeys.h"
#include "lookup/Predicate.h"

#include <QGridLayout>
#include <QLabel>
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
            QStringLiteral("Pesquisar2"),
            QStringLiteral("&Localizar"),
            QSize(426, 336)};
}

QRadioButton *radio(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    QFont font(QStringLiteral("Times New Roman"));
    font.setItalic(true);
    button->setFont(font);
    return button;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : LookupDialog(frame(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    QWidget *area = panel1();
    area->setFixedHeight(62);
    auto *layout = new QGridLayout(area);
    layout->setContentsMargins(6, 4, 6, 4);
    auto *label = new QLabel(QStringLiteral("Modo de Pesquisa:"), area);
    label->setObjectName(QStringLiteral("Label1"));
    m_radioButton1 = radio(QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"), area);
    m_radioButton2 = radio(QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"), area);
    m_radioButton3 = radio(QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"), area);
    m_radioButton1->setChecked(true);
    m_wordSearch = new QLineEdit(area);
    m_wordSearch->setObjectName(QStringLiteral("Word_Search"));
    m_pesquisa = new QToolButton(area);
    m_pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    m_pesquisa->setText(QStringLiteral("&Pesquisar"));
    m_pesquisa->setAutoRaise(true);
    // Tab passes the button by, and pressing it leaves the focus where it was.
    m_pesquisa->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_radioButton1, 0, 1);
    layout->addWidget(m_radioButton2, 0, 2);
    layout->addWidget(m_radioButton3, 0, 3);
    layout->addWidget(m_wordSearch, 1, 0, 1, 3);
    layout->addWidget(m_pesquisa, 1, 3);

    // The two menus give Enter different meanings: on the grid it accepts the row, in the search
    // area it searches and then moves to the grid.
    menuKeys().attach(grid(), popupMenu1());
    menuKeys().attach(area, popupMenu2());
    connect(m_pesquisa, &QToolButton::clicked, this,
            ModuleApplication::guard(this, [this](bool) { B_PesquisaClick(); }));
    // The caller's text has no ORDER BY marker of the kind wrappedSelect adds, so sorting goes
    // through OrdenarPorTitulo instead of orderByTitle. That path calls the grid directly, so the
    // columns are not refitted as they are after a search.
    connect(grid(), &korva::lookup::LookupGrid::titleClicked, this,
            ModuleApplication::guard(this, [this](int column) { OrdenarPorTitulo(grid(), column); }));
}

void TF_PesquisaGlobal::searchCommand() { B_PesquisaClick(); }

// Builds the pattern from the upper-cased, trimmed word: "ana" becomes "%ANA%", "ANA%" or, with
// the third button, "%ANA". The column compared with it therefore has to be in upper case as well.
// An empty word leaves only percent signs, which under LIKE match any text but not NULL.
void TF_PesquisaGlobal::fillWordSearch()
{
    const QString v = korva::lookup::upperAscii(m_wordSearch->text()).trimmed();
    const QString percent = QStringLiteral("%");
    QString pattern = percent + v;
    if (m_radioButton1->isChecked())
        pattern = percent + v + percent;
    else if (m_radioButton2->isChecked())
        pattern = v + percent;
    Query().paramByName(QStringLiteral("WordSearch")).setText(pattern);
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    fillWordSearch();
    // Closing first makes open run the statement again with the new parameter value.
    changeQuery([](korva::db::Query &query) {
        query.close();
        query.open();
    });
}

// Open calls this before exec, so a query that does not open fails before the dialog appears. The
// word is cleared before the pattern is built, so an earlier search does not narrow the first
// rows; the chosen search mode stays as it was.
void TF_PesquisaGlobal::FormShow()
{
    pesquisar1()->setEnabled(WordSearch);
    m_wordSearch->clear();
    panel1()->setVisible(WordSearch);
    if (WordSearch)
        fillWordSearch();
    changeQuery([](korva::db::Query &query) {
        query.close();
        query.open();
    });
}

void TF_PesquisaGlobal::guardedShowEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (WordSearch)
        m_wordSearch->setFocus();
    else
        grid()->setFocus();
}

QVariant TF_PesquisaGlobal::Open()
{
    FormShow();
    const int result = exec();
    // The guard closes the query on each way out below, including a failing field access, but only
    // after the return value has been read.
    const auto closed = qScopeGuard([this] { changeQuery([](korva::db::Query &query) { query.close(); }); });
    if (result != QDialog::Accepted)
        return {};
    // The fields are read from the query, so it must first stand on the row the grid shows as
    // current.
    standOnGridRow();
    // ResultField counts from 1 and field() from 0. Reading this value before clearing m_results
    // means that a column out of range leaves the row of the previous accepted Open in place, as
    // cancelling does.
    const QVariant value = Query().field(ResultField - 1).value();
    m_results.clear();
    for (int i = 0; i < Query().fieldCount(); ++i)
        m_results.push_back(Query().field(i).value());
    return value;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Index 0 is outside the range too: with three columns, 1 to 3 give values and anything else
    // gives Null.
    if (index < 1 || index > int(m_results.size()))
        return {};
    return m_results[size_t(index - 1)];
}
