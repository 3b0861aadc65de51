#pragma once

#include "report/AnaliticoRun.h"
#include "report/ReportFilters.h"

#include <QDate>
#include <QStringList>

namespace korva::report {

// The report run for scheduled use: korva-host's report options become the window's filters
// (each code checked by the window's own checker, the company among those the window offers),
// and the chosen layout goes to a PDF file, its item rows to a CSV file, or the report to a
// workbook, without any window.
//
//   --report-pdf FILE | --report-csv FILE | --report-xlsx FILE
//   --inicio dd/mm/yyyy --fim dd/mm/yyyy --empresa N --fornecedor N
//   --familia N --grupo N --material N --categoria N --moeda N
//   --compras estoque|aplicacao|ambas --agrupar fornecedor|material|familia|nenhum
//   --separar-por fornecedor|material|familia --nao-suprimir --quiet
//   --periodo hoje|ontem|semana-anterior|mes-atual|mes-anterior|ano-atual|ano-anterior|ultimos-N-dias
//     (instead of --inicio and --fim; see periodo())
//
// With --separar-por, FILE of --report-pdf or --report-xlsx is a folder that takes one whole
// report per supplier, material or family of that layout, "<code> - <name>.pdf" (.xlsx), each
// told on standard output when it is in place: code, name, pages (a workbook's item rows) and
// path, tab-separated. A failure or a signal keeps the files told before it.
//
// A code is decimal digits, 0 to 2147483647; an absent code is 0 (all); absent dates are
// today's. Needs the database alias "Data_Base".
class ReportCommandLine {
public:
    // 0 when the file was written. A refused input (a code not found, a company the window
    // does not offer, a bad date range, no rows) prints its message on standard error and
    // gives 1; a failure gives 1 with its text; options that cannot be read give 2. Messages
    // start with the program's name ("korva-host: "). The file replaces one at that name only
    // when whole; FILE "-" is standard output. While it runs, SIGINT and SIGTERM stop it at the
    // next page or wherever the session waits on its server: no file is left and it gives
    // 128 + the signal's number (130, 143). When standard error is a terminal, one
    // line there tells the rows read, the pages written and the time taken so far, unless
    // --quiet.
    static int run(const QStringList &arguments);

    // What the options ask for: the file and the filters, each code checked and named as the
    // window does. 0 when taken; otherwise the run's exit status, its message printed.
    struct Request {
        Destination destination = Destination::PdfFile;
        QString file;
        bool quiet = false;    // no progress line
        bool perGroup = false; // --separar-por: `file` is a folder
        ReportFilters filters;
    };
    static int request(const QStringList &arguments, Request &request);

    // The dates of a named period, counted from `hoje`: "hoje", "ontem", "semana-anterior"
    // (Monday to Sunday of the week before this one), "mes-atual" and "ano-atual" (from their
    // first day to today), "mes-anterior", "ano-anterior" (whole), "ultimos-N-dias" (N from 1 to
    // 36600, today the last). False for any other word.
    static bool periodo(const QString &nome, QDate hoje, QDate &inicio, QDate &fim);
};

} // namespace korva::report
