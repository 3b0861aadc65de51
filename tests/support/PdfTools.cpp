/*
 * Runs a command-line tool to its end and turns its failures into test failures, not exceptions;
 * the page texts are cut from one such run.
 */
#include "support/PdfTools.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace korva::test {

QByteArray pdfToolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    p.start(tool, arguments);
    // The wait also returns false when the tool could not be started, or after 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    const QByteArray complaints = p.readAllStandardError();
    EXPECT_TRUE(complaints.isEmpty()) << tool.toStdString() << ": " << complaints.toStdString();
    return p.readAllStandardOutput();
}

QStringList pdfPageTexts(const QString &file)
{
    QStringList pages = QString::fromUtf8(pdfToolOutput(QStringLiteral("pdftotext"),
                                                        {QStringLiteral("-layout"), file, QStringLiteral("-")}))
                            .split(QLatin1Char('\f'));
    // Each page ends with a form feed, so two pages split into three pieces, the last one empty.
    // Empty output leaves no pages.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace korva::test
