#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/PgStyle.h"
#include "lookup/SearchArea.h"

#include <QVariant>

class QToolButton;

// The lookup over a caller's SELECT searched by field, operator and value, with an optional
// first order, the ROWID column left out, and a search of exactly one row accepted at once.
class TF_PesquisaGlobal5 : public korva::lookup::LookupDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Shows the rows of `SQL` (a SELECT without ORDER BY) and returns the value of column
    // `ResultField` (1-based) of the accepted row, or Null when the user cancels.
    // `DefaultField` and `DefaultOperator` are 1-based positions in the field list (counting a
    // ROWID column) and in the operator list; `OrderField` names a column to order by at first.
    // A SELECT that does not open fails here, before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    void B_LocalizaClick();
    QString Predicado(const QString &operador, const QString &valor) const;

protected:
    void searchCommand() override;
    void afterQueryChange() override;
    void guardedShowEvent(QShowEvent *event) override;

private:
    korva::lookup::SearchArea m_search;
    QToolButton *m_localiza;
    // 1 while the search area is in use.
    int m_searchFlag = 0;
};
