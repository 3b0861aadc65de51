#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace korva::reporting {

// A font of a layout in points. "Arial" resolves to Liberation Sans, which has its metrics.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    // The face used to measure and draw, at `pixelSize` pixels per em, unhinted so that
    // widths scale linearly with the size.
    QFont qfont(double pixelSize) const;

    // The family last: fonts looked up per text mostly differ in size or style.
    bool operator==(const ReportFont &o) const
    {
        return pointSize == o.pointSize && bold == o.bold && italic == o.italic && color == o.color &&
               family == o.family;
    }
};

} // namespace korva::reporting
