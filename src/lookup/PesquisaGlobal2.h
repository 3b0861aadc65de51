#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/PgStyle.h"
#include "lookup/SearchArea.h"

#include <QVariant>

class QToolButton;

// The lookup over a caller's SELECT searched by field, operator and value; the search button
// sits in the search area and a search never accepts by itself.
class TF_PesquisaGlobal2 : public korva::lookup::LookupDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    // Shows the rows of `SQL` (a SELECT without ORDER BY) and returns the value of column
    // `ResultField` (1-based) of the accepted row, or Null when the user cancels.
    // `DefaultField` and `DefaultOperator` are 1-based positions in the field and operator
    // lists. A SELECT that does not open fails here, before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick();
    QString Predicado(const QString &operador, const QString &valor) const;

protected:
    void searchCommand() override;
    void guardedShowEvent(QShowEvent *event) override;

private:
    korva::lookup::SearchArea m_search;
    QToolButton *m_pesquisa;
};
