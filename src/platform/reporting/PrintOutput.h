#pragma once

#include <QString>

namespace korva::reporting {

class Report;

// Streams the report's pages to a device as they are laid out: memory stays bounded
// whatever the page count.

// The print dialog (printer, page range, copies) unless the report turns it off; false when
// the user cancels it or the printing.
bool printToPrinter(Report &report);
// A PDF file, without any dialog, written by PdfWriter.
bool printToPdfFile(Report &report, const QString &fileName);

} // namespace korva::reporting
