#include "AnaliticoPdf.h"

#include "report/RAnaliticoCompra.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {

QString relatorioEmTexto(TF_RAnaliticoCompra &form)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    if (!form.gerar_relatorio(TF_RAnaliticoCompra::Destino::ArquivoPdf, file))
        return QString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << pdftotext.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace korva::test
