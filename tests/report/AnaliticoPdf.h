#pragma once

#include <QString>

class TF_RAnaliticoCompra;

namespace korva::report {
class AnaliticoRun;
struct ReportFilters;
} // namespace korva::report

namespace korva::test {

// The text of a PDF file as pdftotext lays it out (one text line per printed line).
QString pdfEmTexto(const QString &file);
// Runs the window's report to a PDF file and gives back the file's text as pdftotext lays it
// out (one text line per printed line), or an empty text when the run refused.
QString relatorioEmTexto(TF_RAnaliticoCompra &form);
// The same for a run without the window; a refusal also fails the test.
QString relatorioEmTexto(report::AnaliticoRun &run, const report::ReportFilters &filtros);

} // namespace korva::test
