/*
 * Two ways of running the report share one path: escritoEmTexto lets a writing function fill a
 * file in a temporary folder, and pdfEmTexto has pdftotext turn that file into text. The text is
 * read before the folder is removed on return, so callers hold no file. The machine running the
 * tests needs pdftotext where QProcess can find it.
 */
#include "AnaliticoPdf.h"

#include "report/AnaliticoRun.h"
#include "report/RAnaliticoCompra.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace korva::test {

namespace {

// Writes a report to a PDF file with `write` and gives back its text.
QString escritoEmTexto(const std::function<bool(const QString &file)> &write)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    if (!write(file))
        return QString();
    return pdfEmTexto(file);
}

} // namespace

QString pdfEmTexto(const QString &file)
{
    QProcess pdftotext;
    // The closing "-" sends the text to standard output instead of a file beside the PDF.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // A pdftotext that cannot be started ends here too, since waitForFinished then gives false.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << pdftotext.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString relatorioEmTexto(TF_RAnaliticoCompra &form)
{
    return escritoEmTexto(
        [&form](const QString &file) { return form.gerar_relatorio(TF_RAnaliticoCompra::Destination::PdfFile, file); });
}

QString relatorioEmTexto(report::AnaliticoRun &run, const report::ReportFilters &filtros)
{
    return escritoEmTexto([&](const QString &file) {
        return run.executar(
            filtros, report::Destination::PdfFile,
            [](const QString &text, ui::MessageIcon) { ADD_FAILURE() << "refused: " << text.toStdString(); }, file);
    });
}

} // namespace korva::test
