#pragma once

#include "platform/reporting/PdfProgress.h"
#include "platform/reporting/PdfWriting.h"

#include <QString>

namespace korva::reporting {

// One output of a report: the device its pages go to and how that output reads the rows and
// writes the pages. Each print is given its own; the report keeps none of it.
struct PrintJob {
    enum class Device {
        Screen,  // the viewer lays the pages out and keeps them (ReportViewer); nothing prints
        Printer, // the current printer, after the print dialog unless `printDialog` is off
        PdfFile, // `fileName`, with no dialog
    };
    Device device = Device::Screen;
    QString fileName;
    bool printDialog = true;
    // The printer and the PDF file read each row once: when true they release the rows behind
    // the page being laid out (Dataset::releaseBefore), so that the rows held stay bounded
    // whatever the report's size. The dataset then cannot give those rows again, to another
    // output or to a preview, until it is read anew.
    bool releaseRowsBehind = false;
    // The printer and the PDF file: when true the dataset reads its rows ahead on a second
    // thread while they lay out and write (Dataset::readAhead).
    bool readAhead = false;
    // Where the PDF file's pages are deflated and written.
    PdfWriting pdfWriting = PdfWriting::Alongside;
    // Told after each page of the PDF file.
    PdfProgressFunction pdfProgress;
};

} // namespace korva::reporting
