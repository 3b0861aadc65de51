#pragma once

namespace korva::reporting {

// Where a PDF's pages are deflated and written to the file.
enum class PdfWriting {
    Alongside, // on a second thread, while the next page is laid out
    InTurn,    // on the thread that lays out, after each page: for comparison
};

} // namespace korva::reporting
