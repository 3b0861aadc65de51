#pragma once

#include "platform/reporting/Page.h"
#include "platform/reporting/ReportFont.h"

#include <QString>
#include <memory>
#include <vector>

namespace korva::reporting {

// Writes laid-out pages to a PDF file with cairo's PDF surface, page by page as they come:
// each page goes to the file when the next one starts, so memory stays bounded. Text is
// drawn from the same font files that Qt measures with, at the positions of the page, and
// carries its characters, so that it can be searched and copied.
class CairoPdfWriter {
public:
    // Throws korva::Error when the file cannot be written.
    CairoPdfWriter(const QString &fileName, const QSizeF &pageSizeMm, const QString &title);
    ~CairoPdfWriter();
    CairoPdfWriter(const CairoPdfWriter &) = delete;
    CairoPdfWriter &operator=(const CairoPdfWriter &) = delete;

    // `fonts` are the document's fonts, which the page's texts index.
    void write(const Page &page, const std::vector<ReportFont> &fonts);
    // Completes the file; throws korva::Error when it could not be written.
    void finish();

private:
    struct State; // the cairo objects, kept out of this header
    std::unique_ptr<State> d;
};

} // namespace korva::reporting
