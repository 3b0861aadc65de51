#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace korva::test {

// What tests/host/read_workbook.py reads of a workbook through openpyxl and LibreOffice (its
// sheets, cells, outline levels, and every formula calculated again); `workdir` takes its copies.
// `carried`: the formulas' values as the workbook carries them, without LibreOffice. Debian's
// Python, which has openpyxl from its packages.
inline QJsonObject workbookFacts(const QString &xlsx, const QString &workdir, bool carried = false)
{
    QProcess python;
    QStringList arguments{QStringLiteral(KORVA_TEST_SOURCE_DIR "/../host/read_workbook.py"), xlsx, workdir};
    if (carried)
        arguments << QStringLiteral("--carried");
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    EXPECT_TRUE(python.waitForFinished(180000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace korva::test
