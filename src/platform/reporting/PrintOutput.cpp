#include "platform/reporting/PrintOutput.h"

#include "platform/core/Error.h"
#include "platform/reporting/PageGenerator.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/reporting/PdfWriter.h"
#include "platform/reporting/Report.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace korva::reporting {

namespace {

QPageLayout layoutOf(const Report &report)
{
    const PageSetup &s = report.pageSetup;
    return QPageLayout(QPageSize(s.paper, QPageSize::Millimeter),
                       s.orientation == PageSetup::Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(), QPageLayout::Millimeter);
}

// Lays out every page and draws those in [first, last] (1-based; 0 = no limit).
void stream(Report &report, QPagedPaintDevice &device, QPainter &painter, int first, int last)
{
    TextMeasurer measurer;
    PageGenerator generator(report, measurer);
    PageRenderer renderer;
    bool drawn = false;
    while (auto page = generator.next()) {
        if (last > 0 && page->number > last)
            break; // nothing after the range is wanted
        if (page->number < first)
            continue;
        if (drawn)
            device.newPage();
        const QRectF target(0, 0, painter.viewport().width(), painter.viewport().height());
        renderer.render(painter, *page, measurer.fonts(), target);
        drawn = true;
    }
}

} // namespace

bool printToPdfFile(Report &report, const QString &fileName)
{
    if (fileName.isEmpty())
        throw Error(QStringLiteral("Report %1: no file name for the PDF").arg(report.name()));
    // Our own writer rather than QPdfWriter or a drawing library's PDF surface: it writes the
    // page's texts, rules and fills straight as PDF operators (docs/PERFORMANCE.md).
    PdfWriter writer(fileName, report.pageSetup.pageSize(), report.name());
    TextMeasurer measurer;
    PageGenerator generator(report, measurer);
    while (auto page = generator.next())
        writer.write(*page, measurer.fonts());
    writer.finish();
    return true;
}

bool printToPrinter(Report &report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layoutOf(report));
    printer.setFullPage(true);
    if (report.showPrintDialog) {
        QPrintDialog dialog(&printer);
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
                          | QAbstractPrintDialog::PrintShowPageSize);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Cannot start printing on %1").arg(printer.printerName()));
    const bool ranged = printer.printRange() == QPrinter::PageRange;
    stream(report, printer, painter, ranged ? printer.fromPage() : 0, ranged ? printer.toPage() : 0);
    painter.end();
    return true;
}

} // namespace korva::reporting
