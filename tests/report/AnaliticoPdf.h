#pragma once

#include <QString>

class TF_RAnaliticoCompra;

namespace korva::test {

// Runs the window's report to a PDF file and gives back the file's text as pdftotext lays it
// out (one text line per printed line), or an empty text when the run refused.
QString relatorioEmTexto(TF_RAnaliticoCompra &form);

} // namespace korva::test
