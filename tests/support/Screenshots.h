#pragma once

#include <QImage>
#include <QString>

namespace korva::test {

// Saves a widget's picture into the folder that KORVA_SCREENSHOTS names (docs/screenshots,
// for review, when the tests run under Xvfb); does nothing when it is not set.
void saveScreenshot(const QImage &picture, const QString &fileName);

} // namespace korva::test
