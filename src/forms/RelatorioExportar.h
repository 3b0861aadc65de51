#pragma once

#include "forms/ConsultForm5.h"

#include <functional>
#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;

namespace korva::db {
class Query;
} // namespace korva::db

namespace korva::reporting {
class Report;
} // namespace korva::reporting

namespace korva::forms {

class TF_Print_Form5;

// "Exportar": the user picks "Excel" or "PDF" (or types a format), gives the file in
// "Caminho" (typed, or chosen with b_arquivo) and presses "&Salvar"; the dialog stays open for
// further exports. The exports run on a hidden report window template that lives as long as
// the dialog, so its workbook writer grows one worksheet per spreadsheet export.
//
// The opener sets Q_Registro (open), ppRelatorio and NumeroTotalColunas before showing it.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    db::Query *Q_Registro = nullptr;
    reporting::Report *ppRelatorio = nullptr;
    // Kept for the opener; the spreadsheet export writes every field.
    int NumeroTotalColunas = 0;
    // The report's own workbook, when it has one: "Excel" writes it (exportar_planilha) instead
    // of the query's rows.
    std::function<void(const QString &caminho)> planilha;

    QComboBox *cxComboFormaExportar() const { return m_formato; }
    QLineEdit *caminho() const { return m_caminho; }
    QToolButton *b_arquivo() const { return m_bArquivo; }
    QFileDialog *SaveDialog1() const { return m_saveDialog1; }
    // The hidden template the exports run on (null before FormCreate and after FormDestroy).
    TF_Print_Form5 *F_Print_Form5() const { return m_printForm.get(); }

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void b_arquivoClick(QObject *sender);
    void B_LocalizaClick(QObject *sender) override;

private:
    QComboBox *m_formato;
    QLineEdit *m_caminho;
    QToolButton *m_bArquivo;
    QFileDialog *m_saveDialog1;
    std::unique_ptr<TF_Print_Form5> m_printForm;
};

} // namespace korva::forms
