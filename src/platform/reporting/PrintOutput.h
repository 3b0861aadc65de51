#pragma once

class QPrinter;

namespace korva::reporting {

class Report;
struct PrintJob;

// Streams the report's pages to a device as they are laid out: memory stays bounded
// whatever the page count.

// The module's current printer: what the print dialogs show first and what a print without a
// dialog prints on. A printer chosen in a dialog stays chosen for the next print.
QPrinter &currentPrinter();

// On the current printer, after the print dialog (printer, page range, copies) unless the job
// turns it off; while it prints, a dialog offers to cancel. False when the user cancels either.
bool printToPrinter(Report &report, const PrintJob &job);
// The job's PDF file, without any dialog, written by PdfWriter: the file replaces one at that
// name only when whole. Stops with Interrupted between pages when an InterruptionScope noted a
// signal.
bool printToPdfFile(Report &report, const PrintJob &job);

} // namespace korva::reporting
