#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korva::test {

// What a command-line reader of PDF files (poppler's tools, qpdf) writes to standard output. The
// test fails when the tool cannot run, ends with an error or complains on standard error
// (poppler repairs a broken cross-reference table or stream, but says so there).
QByteArray pdfToolOutput(const QString &tool, const QStringList &arguments);

// The pages of a PDF file as `pdftotext -layout` lays them out, from one run over the whole file.
QStringList pdfPageTexts(const QString &file);

} // namespace korva::test
