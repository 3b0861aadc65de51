#pragma once

#include "forms/PrintForm5.h"
#include "report/AnaliticoRun.h"

#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QToolButton;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal5;

namespace korva::db {
class Query;
}
namespace korva::forms {
class TNumEdit;
}
namespace korva::report {
class AnaliticoLayouts;
class RadioGroup;
struct CodeAnswer;
} // namespace korva::report

// "Relatório Analítico de Entradas": the filter window of the analytical goods-received
// report with its code checks and lookups. Its filters go to the report run (AnaliticoRun),
// which sends a layout to the preview, the printer or a PDF file.
class TF_RAnaliticoCompra : public korva::forms::TF_Print_Form5 {
    Q_OBJECT

public:
    using Destination = korva::report::Destination;

    explicit TF_RAnaliticoCompra(QWidget *parent = nullptr);
    ~TF_RAnaliticoCompra() override;

    // Controls, by their component names.
    QComboBox *DBLookupComboEmpresa() const { return m_empresa; }
    QDateEdit *AdrockDateTimeEdit1() const { return m_inicio; }
    QDateEdit *AdrockDateTimeEdit2() const { return m_fim; }
    korva::forms::TNumEdit *Edit_Fornecedor() const { return m_fornecedor; }
    korva::forms::TNumEdit *Edit_Familia() const { return m_familia; }
    korva::forms::TNumEdit *Edit_Grupo() const { return m_grupo; }
    korva::forms::TNumEdit *Edit_Material() const { return m_material; }
    korva::forms::TNumEdit *Edit_Categoria() const { return m_categoria; }
    korva::forms::TNumEdit *edtMoeda() const { return m_moeda; }
    QToolButton *b_fornecedor() const { return m_bFornecedor; }
    QToolButton *b_familia() const { return m_bFamilia; }
    QToolButton *b_grupo() const { return m_bGrupo; }
    QToolButton *b_material() const { return m_bMaterial; }
    QToolButton *b_objeto_custo() const { return m_bCategoria; }
    QToolButton *btnMoeda() const { return m_bMoeda; }
    QLabel *Label_Fornecedor() const { return m_lFornecedor; }
    QLabel *Label_Familia() const { return m_lFamilia; }
    QLabel *Label_Grupo() const { return m_lGrupo; }
    QLabel *Label_Material() const { return m_lMaterial; }
    QLabel *Label_Categoria() const { return m_lCategoria; }
    QLabel *lblDescMoeda() const { return m_lMoeda; }
    korva::report::RadioGroup *cxRadioGroup1() const { return m_compras; }
    korva::report::RadioGroup *cxRGQuebra() const { return m_quebra; }
    QCheckBox *CHK_Suprimir() const { return m_suprimir; }

    // The run and its queries and layouts.
    korva::report::AnaliticoRun &run() const { return *m_run; }
    const QStringList &QSQL() const { return m_run->QSQL(); }
    korva::db::Query &Q_Relatorio() const { return m_run->Q_Relatorio(); }
    korva::db::Query &qryCifras() const { return m_run->qryCifras(); }
    korva::db::Query &Q_ContasRelatorio() const { return m_run->Q_ContasRelatorio(); }
    korva::db::Query &Q_Empresa() const { return *m_empresas; }
    korva::report::AnaliticoLayouts &layouts() const { return m_run->layouts(); }

    // The selected company key (0: all permitted companies); it stays set when the list does
    // not hold it.
    double empresaSelecionada() const { return m_empresaKey; }
    void setEmpresaSelecionada(double codigo);

    // The lookup dialogs the code fields open: the module hands in its own. Without them the
    // lookup buttons and F3 do nothing.
    void setPesquisas(TF_PesquisaGlobal *pesquisa, TF_PesquisaGlobal5 *pesquisa5);

    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;
    // The export dialog for the chosen layout: "Excel" writes the report's workbook.
    void B_ExportarClick(QObject *sender) override;

    void Edit_FornecedorExit(QObject *sender);
    void Edit_FamiliaExit(QObject *sender);
    void Edit_GrupoExit(QObject *sender);
    void Edit_MaterialExit(QObject *sender);
    void Edit_CategoriaExit(QObject *sender);
    void edtMoedaExit(QObject *sender);

    void b_fornecedorClick(QObject *sender);
    void b_familiaClick(QObject *sender);
    void b_grupoClick(QObject *sender);
    void b_materialClick(QObject *sender);
    void b_objeto_custoClick(QObject *sender);
    void btnMoedaClick(QObject *sender);

    // The window's filters as they stand, with the texts its header shows.
    korva::report::ReportFilters filtros() const;

    // Runs the report on the window's filters and sends the chosen layout to `destination` (a PDF
    // file goes to `arquivo`). Returns false when it stopped at one of its two refusals (the
    // message has been shown) or the output was cancelled.
    bool gerar_relatorio(Destination destination, const QString &arquivo = QString());

    // The cost accounts of the note of Q_Relatorio's current row, ", "-separated.
    QString listar_contas() { return m_run->listar_contas(); }

private:
    // The export dialog for a layout the run has prepared.
    void abrirExportacao(korva::reporting::Report &report);
    void criarControles();
    korva::forms::TNumEdit *codigoEdit(const QString &name, const QString &labelText, QToolButton *&button,
                                       QLabel *&nameLabel, const QString &allText, int row);
    // The window's message box with its caption (the standard one of the icon when `caption`
    // is null) and one OK button.
    void mensagem(const QString &text, int icon, const QString &caption);
    // Puts the focus back into a field whose check failed, when it can take it.
    static void voltarFoco(QWidget *field);
    // Shows a code check's answer: the refusal's message, the label's text, and the focus back
    // in a refused field. Returns whether the code was taken.
    bool mostrarResposta(korva::forms::TNumEdit *edit, QLabel *nameLabel, const korva::report::CodeAnswer &resposta,
                         const QString &caption);
    // A lookup through the single-choice dialog: the focus goes to the code field, the dialog opens over
    // `lines` (with `bind` setting their parameters) and a chosen code is checked at once.
    void pesquisar(korva::forms::TNumEdit *edit, const QStringList &lines,
                   const std::function<void(korva::db::Query &)> &bind, void (TF_RAnaliticoCompra::*exit)(QObject *),
                   QObject *sender);

    QComboBox *m_empresa = nullptr;
    QDateEdit *m_inicio = nullptr;
    QDateEdit *m_fim = nullptr;
    korva::forms::TNumEdit *m_fornecedor = nullptr;
    korva::forms::TNumEdit *m_familia = nullptr;
    korva::forms::TNumEdit *m_grupo = nullptr;
    korva::forms::TNumEdit *m_material = nullptr;
    korva::forms::TNumEdit *m_categoria = nullptr;
    korva::forms::TNumEdit *m_moeda = nullptr;
    QToolButton *m_bFornecedor = nullptr;
    QToolButton *m_bFamilia = nullptr;
    QToolButton *m_bGrupo = nullptr;
    QToolButton *m_bMaterial = nullptr;
    QToolButton *m_bCategoria = nullptr;
    QToolButton *m_bMoeda = nullptr;
    QLabel *m_lFornecedor = nullptr;
    QLabel *m_lFamilia = nullptr;
    QLabel *m_lGrupo = nullptr;
    QLabel *m_lMaterial = nullptr;
    QLabel *m_lCategoria = nullptr;
    QLabel *m_lMoeda = nullptr;
    korva::report::RadioGroup *m_compras = nullptr;
    korva::report::RadioGroup *m_quebra = nullptr;
    QCheckBox *m_suprimir = nullptr;
    double m_empresaKey = 0;
    TF_PesquisaGlobal *m_pesquisa = nullptr;
    TF_PesquisaGlobal5 *m_pesquisa5 = nullptr;

    std::unique_ptr<korva::report::AnaliticoRun> m_run;
    std::unique_ptr<korva::db::Query> m_empresas;
};
