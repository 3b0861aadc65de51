#pragma once

#include "forms/SingleForm5.h"

class QPrintDialog;

namespace korva::forms {

class QueryTableModel;

// The consultation window: after B_Sair the toolbar holds ToolButton1 (a divider), B_Localiza,
// b_detalhe, b_imprime and the hidden b_grafico, and the window has a print dialog. Only
// B_Localiza has a handler here; a descendant gives the others theirs or hides them.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QToolButton *B_Localiza() const { return m_bLocaliza; }
    QToolButton *b_detalhe() const { return m_bDetalhe; }
    QToolButton *b_imprime() const { return m_bImprime; }
    QToolButton *b_grafico() const { return m_bGrafico; }
    QPrintDialog *PrintDialog1() const { return m_printDialog1; }

    // Takes the focus off the window's active control, so that its exit check runs and its
    // value is committed before the descendant's own work.
    virtual void B_LocalizaClick(QObject *sender);
    // Re-sorts the grid's query by the clicked column: its text keeps everything before its
    // last ORDER BY marker line and gets the marker and an ascending ORDER BY on the column's
    // field. A failure to reopen leaves the query closed with the new text.
    virtual void CliqueTitulo(QueryTableModel &grid, int column);

private:
    QToolButton *m_bLocaliza;
    QToolButton *m_bDetalhe;
    QToolButton *m_bImprime;
    QToolButton *m_bGrafico;
    QPrintDialog *m_printDialog1;
};

} // namespace korva::forms
