#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/ParametrosPesquisa.h"
#include "lookup/SearchArea.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QSortFilterProxyModel;
class QToolButton;

namespace korva::lookup {
class TickGridModel;
}

// The lookup that returns a list of texts: one value, or with multi-selection the values of
// every ticked row; it can restrict the rows to active or inactive ones by a flag column.
// The caller fills `parametrosPesquisa` before each Open.
class TF_PesquisaGlobal5Report : public korva::lookup::LookupDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // The chosen values as texts (the caller owns the list), or none when the user cancels.
    // A failure inside is not reported: the parameters go back to their defaults and the
    // list is returned as far as it was built (none when it had not been made yet).
    std::unique_ptr<QStringList> Open();

    void B_LocalizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    QString Predicado(const QString &operador, const QString &valor) const;

    void done(int result) override;
    // The caller's statement wrapped as table T, with the clause markers the searches use.
    static QStringList baseLines(const QString &sql);

protected:
    void searchCommand() override;
    void afterQueryChange() override;
    void gridDoubleClick() override;
    void guardedShowEvent(QShowEvent *event) override;

private:
    QStringList baseLines() const;
    void MontarSqlBase();
    void LimparParametros();
    void FormShow();
    void buildList(QStringList &list);
    // Sets SEL on every row the grid shows, in the grid's order and filter.
    void layColumnsOut(bool fitColumns);
    void tickShownRows(qint64 (*value)(qint64 sel));
    void chooseColumnFilter(int column);

    korva::lookup::SearchArea m_search;
    korva::lookup::TickGridModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QToolButton *m_localiza;
    QWidget *m_pnlAtivo;
    QCheckBox *m_chkAtivos;
    QCheckBox *m_chkInativos;
    QWidget *m_pnlMultiplasSelecao;
    bool m_activeFilter = false;
    // Columns the last Open hid; applied again after every opening of the query.
    std::vector<int> m_hiddenColumns;
    int m_searchFlag = 0;
};
