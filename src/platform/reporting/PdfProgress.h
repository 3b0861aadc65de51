#pragma once

#include <QtGlobal>
#include <functional>

namespace korva::reporting {

// How far a PDF file has come, told after each page written.
struct PdfProgress {
    qsizetype rowsRead = 0;
    int pagesWritten = 0;
};
using PdfProgressFunction = std::function<void(const PdfProgress &)>;

} // namespace korva::reporting
