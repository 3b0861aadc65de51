/*
 * Writes pictures only when the environment names a folder; a null picture or a failed write then
 * fails the test, naming the file.
 */
#include "support/Screenshots.h"

#include <QDir>

#include <gtest/gtest.h>

namespace korva::test {

void saveScreenshot(const QImage &picture, const QString &fileName)
{
    const QString folder = qEnvironmentVariable("KORVA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    EXPECT_FALSE(picture.isNull()) << fileName.toStdString();
    EXPECT_TRUE(picture.save(QDir(folder).filePath(fileName))) << fileName.toStdString();
}

} // namespace korva::test
