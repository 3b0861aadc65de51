#pragma once

#include "platform/db/Session.h"
#include "platform/reporting/PrintJob.h"
#include "platform/ui/MessageBox.h"
#include "report/FilesPerGroup.h"
#include "report/ReportFilters.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korva::db {
class Query;
}
namespace korva::reporting {
class Report;
}

namespace korva::report {

class AnaliticoLayouts;
class ReportWorkbook;

// Where a run sends its layout: the preview, the printer, a PDF file, the item rows as CSV, the
// report as a workbook, or the export dialog.
enum class Destination { Screen, Printer, PdfFile, CsvFile, XlsxFile, ExportDialog };

// One run of the analytical report, without widgets: it binds the filters to the one ordered
// report query, checks that rows come back, prepares the currency symbols, the purchase-kind
// caption, the chosen layout's header and its suppression switch, and sends the layout out.
// It holds the queries and layouts, and the note accounts it remembers during a run.
class AnaliticoRun {
public:
    // A refusal of the run, with the icon of its box.
    using Refusals = std::function<void(const QString &text, ui::MessageIcon icon)>;
    // What the window does with a layout ready to go out: shows it (Screen) or offers its exports
    // (ExportDialog).
    using WindowOutput = std::function<void(reporting::Report &)>;

    AnaliticoRun();
    ~AnaliticoRun();
    AnaliticoRun(const AnaliticoRun &) = delete;
    AnaliticoRun &operator=(const AnaliticoRun &) = delete;

    // Sends the layout of `filtros.quebra` to `destination` (the screen or the export dialog through
    // `janela`, the printer through its dialog, the PDF file `arquivo`, the layout's item rows to
    // the CSV file `arquivo` (ReportCsv), or the report to the workbook `arquivo`
    // (ReportWorkbook)). false when it stopped at one of its two refusals (told to
    // `mensagens`) or the output was cancelled. The screen and the export dialog keep every row:
    // they may go over them again.
    bool executar(const ReportFilters &filtros, Destination destination, const Refusals &mensagens,
                  const QString &arquivo = {}, const WindowOutput &janela = {});

    // The workbook of the run that `executar` has prepared, from its rows held (the export
    // dialog's "Excel", while the run's window is open).
    void planilha(const QString &arquivo);

    // One whole report per group of the layout of `filtros.quebra` (supplier, material or family;
    // not the general one), each with its own pages, header and summary: PDF files (PdfFile)
    // or workbooks (XlsxFile) in the folder `pasta` (FilesPerGroup), from one query. Each
    // file is told to `escrito` once it is in place; a failure keeps the files finished before
    // it. false as executar gives it.
    bool executarPorGrupo(const ReportFilters &filtros, Destination destination, const Refusals &mensagens,
                          const QString &pasta, const std::function<void(const FilesPerGroup::File &)> &escrito);

    // The cost accounts of the note of Q_Relatorio's current row, ", "-separated.
    QString listar_contas();

    const QStringList &QSQL() const { return m_qsql; }
    db::Query &Q_Relatorio() const { return *m_relatorio; }
    db::Query &qryCifras() const { return *m_cifras; }
    db::Query &Q_ContasRelatorio() const { return *m_contas; }
    AnaliticoLayouts &layouts() const { return *m_layouts; }

    // Whether listar_contas remembers each note's accounts for the rest of a run, reading those
    // of many notes in one query, instead of one query per row. On by default.
    bool lembrarContas = true;
    // Whether the printer and PDF outputs, which read each row once, have the report query
    // release the rows behind the page being laid out, so the rows held stay bounded whatever
    // the report's size. On by default; the screen always keeps every row (it pages back).
    bool releaseRowsBehind = true;
    // Where a PDF file's pages are deflated and written: on a second thread while the next page
    // is laid out by default; the file is the same either way.
    reporting::PdfWriting pdfWriting = reporting::PdfWriting::Alongside;
    // Whether those outputs have the report query read its rows on a second thread, ahead of
    // the pages being laid out. On by default; the pages are the same either way.
    bool readAhead = true;
    // Notes whose accounts one query reads at most (an Oracle IN list takes up to 1,000); a
    // count outside 1 to kNotasPorConsulta is taken as the nearest end.
    static constexpr int kNotasPorConsulta = 1000;
    int notasPorConsulta = kNotasPorConsulta;
    // Notes whose accounts a run remembers at most (at least 1; a query reads no more than this):
    // when a query would take it past, those remembered are forgotten and read again if met
    // again, so that a long run's memory stays flat.
    static constexpr int kNotasLembradas = 10 * kNotasPorConsulta;
    int notasLembradas = kNotasLembradas;
    // Notes whose accounts are remembered now (for measurements).
    qsizetype notasLembradasAgora() const { return m_contasNota.size(); }
    // Told after each page of a PDF file.
    reporting::PdfProgressFunction pdfProgress;
    // Rows a workbook's sheet takes before the report goes on in another (ReportWorkbook).
    int linhasPorFolha = 1'048'576;
    // Told the rows written to a CSV file or a workbook so far, every kLinhasPorAviso rows.
    static constexpr qint64 kLinhasPorAviso = 1024;
    std::function<void(qint64 linhas)> progressoLinhas;
    // Where the report query's open waits for its first rows (db::Session::Waiting); the
    // window's lets Esc cancel it. None: the open waits here.
    db::Session::Wait espera;
    // Account queries issued since the last run started (for measurements).
    int consultasContas() const { return m_consultasContas; }

private:
    // The checks and the query of a run, with the query's order `ordenacao`, and the layout's
    // captions; false at a refusal, told to `mensagens`.
    bool preparar(const ReportFilters &filtros, const Refusals &mensagens, const QString &ordenacao);
    // The printer's or a PDF file's job (to `arquivo`), which reads each row once.
    reporting::PrintJob printJob(reporting::PrintJob::Device device, const QString &arquivo = {}) const;
    // The group of the report query's current row: its code and name.
    FilesPerGroup::File grupoAtual() const;
    void pdfsPorGrupo(FilesPerGroup &arquivos, const std::function<void(const FilesPerGroup::File &)> &escrito);
    void planilhasPorGrupo(FilesPerGroup &arquivos, const std::function<void(const FilesPerGroup::File &)> &escrito);
    // Each row of the report query, with its note's accounts, to `linha`. `umaVez`: the rows are
    // read ahead and released behind as the printer's and PDF's are; otherwise they stay held.
    void percorrerLinhas(bool umaVez, const std::function<void(db::Query &, const QString &contas)> &linha);
    void escreverPlanilha(const QString &arquivo, bool umaVez);
    std::unique_ptr<ReportWorkbook> novaPlanilha(const QString &arquivo, const QStringList &cabecalho) const;
    // What the page header of the layout says, a line each, for a workbook.
    QStringList linhasCabecalho();
    // The purchase kind the filters chose, as the header names it.
    QString tipoDeCompras() const;
    void prepararMoedas(int quebra);
    void preencherCabecalho(const ReportFilters &filtros, int quebra);
    // listar_contas with remembering on: the note's remembered text, or the texts of it and of
    // the other unknown notes of the rows held after it, read in one query.
    QString contasLembradas(qint64 nota);

    QStringList m_qsql;
    ReportFilters m_filtros; // of the run prepared last
    int m_quebra = 0;
    QStringList m_cifras3; // the national and the two foreign currencies' symbols of the run
    std::unique_ptr<db::Query> m_relatorio;
    std::unique_ptr<db::Query> m_cifras;
    std::unique_ptr<db::Query> m_contas;
    std::unique_ptr<db::Query> m_contasNotas; // the accounts of many notes at once
    std::unique_ptr<AnaliticoLayouts> m_layouts;

    // What listar_contas remembers during one run.
    std::optional<qint32> m_empresaAtual;
    QHash<qint64, QString> m_contasNota;
    // The rows of Q_Relatorio before this one have been looked at for notes to read: the next
    // look starts here, so a run looks at each row once.
    qsizetype m_contasVistasAte = 0;
    int m_consultasContas = 0;
};

} // namespace korva::report
