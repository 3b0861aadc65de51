/*
 * Builds a QFont from the layout font's family and style, sized by the caller's pixels and not by
 * pointSize.
 */
#include "platform/reporting/ReportFont.h"

namespace korva::reporting {

QFont ReportFont::qfont(double pixelSize) const
{
    QFont f(family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Liberation Sans")
                                                                             : family);
    // QFont takes whole pixel sizes above zero: 0.3 rounds to 0 and is raised to 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::NoSubpixelAntialias));
    return f;
}

} // namespace korva::reporting
