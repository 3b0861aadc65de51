#pragma once

#include "forms/QueryDataset.h"
#include "forms/SingleForm5.h"

#include <QString>
#include <memory>

class InconsistenciaGridModel;
class QLabel;
class QTableView;

namespace korva::db {
class Query;
}
namespace korva::reporting {
class Report;
}

// The list of the accounting inconsistencies that the server recorded for a failed posting, with
// its printable report headed by the current company and the day's date. Its query opens while
// the window is built (a failure there stops the creation); FormCreate runs at the end of the
// construction, through the guarded dispatch, so that its failures reach the module's handler
// and leave the window in place.
class TF_ProcessarContabilizacaoInconsistencia : public korva::forms::TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QToolButton *B_Imprime() const { return m_bImprime; }
    korva::db::Query &Q_Inconsistencia() const { return *m_query; }
    InconsistenciaGridModel &DS_Inconsistencia() const { return *m_model; }
    QTableView *cxGrid1DBTableView1() const { return m_view; }
    // The count under the "Empresa" column.
    QLabel *footerSummary() const { return m_footerSummary; }
    korva::reporting::Report &Relatorio() const { return *m_relatorio; }

    // Closes and opens Q_Inconsistencia; the grid and its footer read it anew.
    void reopen();

    void FormCreate(QObject *sender) override;
    virtual void B_ImprimeClick(QObject *sender);
    void RelatorioBeforePrint(QObject *sender);

private:
    void updateFooter();

    std::unique_ptr<korva::db::Query> m_query;
    korva::forms::QueryDataset m_dataset{*m_query}; // the report's rows
    std::unique_ptr<korva::reporting::Report> m_relatorio;
    QToolButton *m_bImprime;
    InconsistenciaGridModel *m_model;
    QTableView *m_view;
    QLabel *m_footerSummary;
};
