#pragma once

#include "platform/reporting/FontEmbedding.h"
#include "platform/reporting/Page.h"
#include "platform/reporting/PdfWriting.h"
#include "platform/reporting/ReportFont.h"

#include <QString>
#include <memory>
#include <vector>

namespace korva::reporting {

// Writes laid-out pages to a PDF file as they come: each page's content and page object go to
// the file when the page is written, so memory stays bounded whatever the page count. Text is
// drawn with the glyphs of the same font files that Qt measures with, at the positions of the
// page, and carries its characters, so that it can be searched and copied. Each font file is
// embedded once, at the end, as a subset of the glyphs the document used. Pages are turned into
// PDF, deflated and written on a second thread while the caller lays out the next (the file's
// bytes are the same as when written in turn); a failure to write, a font file's included,
// reaches the caller at a later write() or finish(). The pages' outline entries become the
// document's outline, written at the end, and the file opens with it shown; a document without
// entries has no outline at all.
class PdfWriter {
public:
    // Throws korva::Error when the file cannot be written.
    PdfWriter(const QString &fileName, const QSizeF &pageSizeMm, const QString &title,
              FontEmbedding embedding = FontEmbedding::Subset, PdfWriting writing = PdfWriting::Alongside);
    // A file that was not finished leaves the target as it was.
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // `fonts` are the document's fonts, which the page's texts index. The page goes with the
    // writing: the caller moves it in.
    void write(Page page, const std::vector<ReportFont> &fonts);
    // Completes the file and puts it in place; throws korva::Error when it could not be written.
    void finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace korva::reporting
