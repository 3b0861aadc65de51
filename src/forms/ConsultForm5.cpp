/*
 * Adds the consultation buttons, a divider and a print dialog to the inherited window, and
 * re-sorts a grid by rewriting the end of its query's SQL. The sort is kept in the SQL text
 * itself, behind a marker comment, so no field here remembers the sorted column. The buttons are
 * made once, in the constructor, and stand in the order of the calls there.
 */
#include "forms/ConsultForm5.h"

#include "forms/QueryTableModel.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/reporting/PrintOutput.h"

#include <QApplication>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

namespace korva::forms {

namespace {
const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
// Looked up with a case-sensitive contains(), so a query text must spell the marker exactly like
// this to have its old sort replaced.
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair()->setToolTip(QStringLiteral("Fechar a janela"));

    auto *divider = new QWidget(ToolBar1());
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFixedWidth(8);
    ToolBar1()->addWidget(divider);

    m_bLocaliza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"));
    // The lambda calls a virtual method, so a descendant's override runs on the click.
    connect(m_bLocaliza, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { B_LocalizaClick(m_bLocaliza); }));
    m_bDetalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                               QStringLiteral("Exibir detalhes do item selecionado"));
    m_bImprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir os dados da consulta"));
    m_bGrafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                               QStringLiteral("Exibir o gráfico da consulta"), false);

    m_printDialog1 = new QPrintDialog(&reporting::currentPrinter(), this);
    m_printDialog1->setObjectName(QStringLiteral("PrintDialog1"));
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    // Toolbar buttons take no focus, so a click alone would leave the edited control active with
    // its value uncommitted.
    if (QWidget *active = focusWidget())
        active->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QueryTableModel &grid, int column)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, including an exception from open().
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString field = grid.fieldName(column);
    grid.change([&](db::Query &query) {
        QStringList lines = query.sql();
        qsizetype marker = lines.size() - 1;
        while (marker >= 0 && !lines[marker].contains(orderByMarker))
            --marker;
        // A marker on the very first line does not count: the text then gets a new pair.
        if (marker > 0)
            lines.erase(lines.begin() + marker, lines.end());
        else
            lines.append(whereMarker);
        lines << orderByMarker << QStringLiteral("ORDER BY ") + db::quoteIdentifier(field);
        query.setSql(lines);
        query.open();
    });
}

} // namespace korva::forms
