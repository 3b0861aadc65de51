#pragma once

// Building layouts in code: a font in one call, and an element added to a band at its place.

#include "platform/reporting/Band.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/ReportFont.h"

#include <QRectF>
#include <utility>

namespace korva::reporting {

inline ReportFont reportFont(double pointSize, bool bold = false, bool italic = false)
{
    ReportFont font;
    font.pointSize = pointSize;
    font.bold = bold;
    font.italic = italic;
    return font;
}

// Adds an element of type T (made from `args`) to the band at `geometry`, aligned.
template <class T, class... Args>
T &place(Band &band, const QRectF &geometry, Qt::Alignment alignment, Args &&...args)
{
    T &element = band.add<T>(std::forward<Args>(args)...);
    element.geometry = geometry;
    element.alignment = alignment;
    return element;
}

inline Label &addLabel(Band &band, const QString &name, const QString &text, const QRectF &geometry,
                       const ReportFont &font, Qt::Alignment alignment = Qt::AlignLeft)
{
    Label &label = place<Label>(band, geometry, alignment, name, text);
    label.font = font;
    return label;
}

inline Line &addRule(Band &band, const QString &name, const QRectF &geometry, double weightPoints = 0.75)
{
    Line &rule = place<Line>(band, geometry, Qt::AlignLeft, name);
    rule.weightPoints = weightPoints;
    return rule;
}

} // namespace korva::reporting
