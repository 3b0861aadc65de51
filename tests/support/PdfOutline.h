#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace korva::test {

// An entry of a PDF file's outline as qpdf reads it back: its depth, title, the 1-based page
// its destination names and the height there, in points from the page's bottom.
struct PdfOutlineEntry {
    int level = 0;
    QString title;
    int page = 0;
    double top = 0;
};

// The outline of a PDF file in reading order, its entries' children after them, from
// `qpdf --json=2`. Fails the test when qpdf cannot read it or when an entry's links (parent,
// previous, next, first and last beneath, count of entries beneath), or the root's, do not
// match the tree qpdf walked.
std::vector<PdfOutlineEntry> pdfOutline(const QString &file);

// The entries as lines "level page title", for comparisons that print readably.
QStringList outlineLines(const std::vector<PdfOutlineEntry> &entries);

} // namespace korva::test
