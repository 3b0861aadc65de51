#pragma once

#include "forms/GlobalForm5.h"

#include <QChar>
#include <functional>

class QEvent;
class QPrintDialog;
class QToolButton;

namespace korva::db {
class Query;
} // namespace korva::db

namespace korva::reporting {
class Report;
} // namespace korva::reporting

namespace korva::forms {

// The template of the module's report windows: the top band with "&Visualiza", "&Imprime", the
// hidden "E&xportar" and "&Envia", and "&Sair"; the Enter rule; a print dialog; the toolbar
// translated by the module's language dispatcher.
//
// A report window overrides B_VisualizaClick / B_ImprimeClick (calling these first) and runs its
// report there; one that exports shows B_Exportar (setToolButtonVisible) and overrides
// B_ExportarClick. FormCreate puts a guard between each of the three buttons and its handler: a press
// first clears the window's active control, so the focused field's exit check runs (an exit
// check that refuses keeps or puts back the focus on its control, and the press ends there); a
// press arriving while an earlier one is still being served (its report or preview lets window
// messages through) is dropped silently. The handler gets the pressed button as sender.
//
// Every handler runs through the module's guarded dispatch. FormCreate runs once, when the
// finished window is first polished (before it is first shown).
class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);

    QToolButton *B_Visualiza() const { return m_bVisualiza; }
    QToolButton *B_Imprime() const { return m_bImprime; }
    QToolButton *B_Exportar() const { return m_bExportar; }
    QToolButton *B_Envia() const { return m_bEnvia; }
    QToolButton *B_Sair() const { return m_bSair; }
    QPrintDialog *PrintDialog1() const { return m_printDialog1; }

    virtual void FormCreate(QObject *sender);
    virtual void FormShow(QObject *sender);
    // key is the typed character (Enter is '\r'); setting it to QChar() swallows the key press.
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    virtual void B_ExportarClick(QObject *sender);
    virtual void B_SairClick(QObject *sender);
    // Printer choice and page range; the printer chosen becomes the module's current printer.
    virtual void B_ConfiguraClick(QObject *sender);
    virtual void ToolButton6Click(QObject *sender);

    // Writes a workbook of the report at a path (the export dialog's "Excel" for a report that has
    // its own workbook).
    using Planilha = std::function<void(const QString &caminho)>;

    // Shows `report` in a new preview window, modally, and releases the window when it closes;
    // a failure goes on to the caller after the window has been released. The sender is not
    // consulted. With `exportar`, the preview offers it as its export action.
    void Preview(QObject *sender, reporting::Report &report, const std::function<void()> &exportar = {});

    // Every row of the open query into an Office Open XML workbook at `caminho`, whatever its
    // extension: worksheet "Relatório" with the header of field names and the rows, then the
    // empty worksheets, one more for each call on this window. Replaces the file without a
    // question, then offers to show it. No failure leaves it: an information box reports it.
    void exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // A workbook that `escrever` writes at `caminho`, with the questions and messages of
    // exportar_excel2: no question before, the offer to show it after, an information box for
    // any failure.
    void exportar_planilha(const QString &caminho, const Planilha &escrever);
    // The first NumeroTotalColunas fields (0: all) of the open query as a table typed by each
    // value's text, built and saved as an Office Open XML workbook at `caminho` by a newly
    // started spreadsheet application. Asks before replacing a file; failures after that
    // question go to the caller.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // All pages of the report into a PDF file at `caminho`, with no print dialog. Asks before
    // replacing a file; failures after that question go to the caller.
    void exportar_pdf(reporting::Report &ppRelatorio, const QString &caminho);
    // The export dialog for this query and report, modally; released when it closes. With
    // `planilha`, its "Excel" writes that workbook instead of the query's rows.
    void exportar_relatorio(db::Query &Q_Registro, reporting::Report &ppRelatorio, int NumeroTotalColunas,
                            const Planilha &planilha = {});

protected:
    bool event(QEvent *event) override;
    void guardedShowEvent(QShowEvent *event) override;
    // A report window has no Esc shortcut: the dialog's own would close it.
    void guardedKeyPressEvent(QKeyEvent *event) override;

private:
    // Shows a saved workbook: the desktop's program for it, then the office suite, then a
    // warning. No failure leaves it.
    void abrir_planilha(const QString &caminho);
    // The overwrite question when `caminho` exists; false when the user said no.
    bool mayReplace(const QString &caminho);

    void EventoVisualizaPai(QObject *sender);
    void EventoImprimePai(QObject *sender);
    void EventoExportarPai(QObject *sender);
    // The guard of the action buttons around `handler`.
    template <class Handler>
    void guardPress(QObject *sender, Handler handler);

    QToolButton *m_bVisualiza;
    QToolButton *m_bImprime;
    QToolButton *m_bExportar;
    QToolButton *m_bEnvia;
    QToolButton *m_bSair;
    QPrintDialog *m_printDialog1;
    bool m_botaoClicado = false;
    bool m_created = false;
    // Worksheets of the workbook writer: it starts with one, and every spreadsheet export
    // appends one.
    int m_xlsWorksheets = 1;
};

} // namespace korva::forms
