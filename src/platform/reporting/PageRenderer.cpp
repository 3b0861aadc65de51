#include "platform/reporting/PageRenderer.h"

#include <QFontMetricsF>
#include <QPainter>

namespace korva::reporting {

namespace {
// Drawing happens in hundredths of a millimetre, so that font sizes, which Qt takes in
// whole pixels, are exact to a fraction of a percent at any zoom.
constexpr double kUnitsPerMm = 100.0;
constexpr double kMmPerPoint = 25.4 / 72.0;
} // namespace

void renderPage(QPainter &painter, const Page &page, const std::vector<ReportFont> &fonts, const QRectF &target)
{
    painter.save();
    painter.translate(target.topLeft());
    const double scale = target.width() / page.size.width() / kUnitsPerMm;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    auto units = [](const QRectF &r) {
        return QRectF(r.x() * kUnitsPerMm, r.y() * kUnitsPerMm, r.width() * kUnitsPerMm, r.height() * kUnitsPerMm);
    };
    for (const Page::Fill &f : page.fills)
        painter.fillRect(units(f.rect), f.color);
    for (const Page::Image &i : page.images)
        painter.drawImage(units(i.rect), i.image);
    for (const Page::Rule &r : page.rules) {
        painter.setPen(QPen(Qt::black, r.weightPoints * kMmPerPoint * kUnitsPerMm, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QLineF(r.line.p1() * kUnitsPerMm, r.line.p2() * kUnitsPerMm));
    }
    int current = -1;
    double ascent = 0;
    for (const Page::Text &t : page.texts) {
        if (t.font != current) {
            current = t.font;
            const ReportFont &rf = fonts[t.font];
            const QFont f = rf.qfont(rf.pointSize * kMmPerPoint * kUnitsPerMm);
            painter.setFont(f);
            painter.setPen(rf.color);
            ascent = QFontMetricsF(f).ascent();
        }
        painter.drawText(QPointF(t.x * kUnitsPerMm, t.y * kUnitsPerMm + ascent), page.text(t).toString());
    }
    painter.restore();
}

} // namespace korva::reporting
