#include "platform/reporting/PrintOutput.h"

#include "platform/core/Error.h"
#include "platform/core/InterruptionScope.h"
#include "platform/reporting/PageGenerator.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/reporting/PdfWriter.h"
#include "platform/reporting/PrintJob.h"
#include "platform/reporting/ReadingAhead.h"
#include "platform/reporting/Report.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <functional>

namespace korva::reporting {

namespace {

QPageLayout layoutOf(const Report &report)
{
    const PageSetup &s = report.pageSetup;
    return QPageLayout(QPageSize(s.paper, QPageSize::Millimeter),
                       s.orientation == PageSetup::Orientation::Portrait ? QPageLayout::Portrait
                                                                         : QPageLayout::Landscape,
                       QMarginsF(), QPageLayout::Millimeter);
}

PageGenerator::Rows rowsOf(const PrintJob &job)
{
    return job.releaseRowsBehind ? PageGenerator::Rows::ReleasedBehind : PageGenerator::Rows::Kept;
}

// Lays out every page and draws those in [first, last] (1-based; 0 = no limit); false when
// `cancelled` says so between pages.
bool stream(Report &report, const PrintJob &job, QPagedPaintDevice &device, QPainter &painter, int first, int last,
            const std::function<bool(int page)> &cancelled)
{
    const ReadingAhead reading(report, job);
    TextMeasurer measurer;
    PageGenerator generator(report, measurer, rowsOf(job));
    PageRenderer renderer;
    bool drawn = false;
    while (auto page = generator.next()) {
        if (last > 0 && page->number > last)
            break; // nothing after the range is wanted
        if (page->number < first)
            continue;
        if (cancelled(page->number))
            return false;
        if (drawn)
            device.newPage();
        const QRectF target(0, 0, painter.viewport().width(), painter.viewport().height());
        renderer.render(painter, *page, measurer.fonts(), target);
        drawn = true;
    }
    return true;
}

} // namespace

bool printToPdfFile(Report &report, const PrintJob &job)
{
    if (job.fileName.isEmpty())
        throw Error(QStringLiteral("Report %1: no file name for the PDF").arg(report.name()));
    // Our own writer rather than QPdfWriter or a drawing library's PDF surface: it writes the
    // page's texts, rules and fills straight as PDF operators (docs/PERFORMANCE.md).
    PdfWriter writer(job.fileName, report.pageSetup.pageSize(), report.name(), FontEmbedding::Subset, job.pdfWriting);
    const ReadingAhead reading(report, job);
    TextMeasurer measurer;
    PageGenerator generator(report, measurer, rowsOf(job));
    // A signal noted between pages stops the run; the writer's temporary file goes with it.
    while (auto page = generator.next()) {
        InterruptionScope::check();
        const int number = page->number;
        writer.write(std::move(*page), measurer.fonts());
        if (job.pdfProgress)
            job.pdfProgress({generator.rowsRead(), number});
    }
    InterruptionScope::check();
    writer.finish();
    return true;
}

QPrinter &currentPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool printToPrinter(Report &report, const PrintJob &job)
{
    QPrinter &printer = currentPrinter();
    printer.setPageLayout(layoutOf(report));
    printer.setFullPage(true);
    // A page range belongs to one print, the printer's choice to every one after it.
    printer.setPrintRange(QPrinter::AllPages);
    if (job.printDialog) {
        QPrintDialog dialog(&printer);
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Cannot start printing on %1").arg(printer.printerName()));
    QProgressDialog progress(QStringLiteral("Imprimindo..."), QStringLiteral("Cancelar"), 0, 0);
    progress.setObjectName(QStringLiteral("CancelDialog"));
    progress.setWindowTitle(report.name());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    const bool ranged = printer.printRange() == QPrinter::PageRange;
    const bool whole = stream(report, job, printer, painter, ranged ? printer.fromPage() : 0,
                              ranged ? printer.toPage() : 0, [&progress](int page) {
                                  progress.setLabelText(QStringLiteral("Imprimindo página %1...").arg(page));
                                  QCoreApplication::processEvents();
                                  return progress.wasCanceled();
                              });
    // What was drawn before a cancel has gone to the printer already; the job ends there.
    painter.end();
    return whole;
}

} // namespace korva::reporting
