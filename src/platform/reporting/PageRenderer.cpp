/*
 * Paints a page's fills, images, rules and texts through a painter scaled so that one unit is a
 * hundredth of a millimetre. Each text is first offered to its face's run; those refused wait in a
 * list and are drawn after the runs. Faces, with their glyph tables, outlast a page, while the
 * runs are filled and emptied within one render call. The faces must be prepared before any text
 * is placed, since texts refer to them by font index.
 */
#include "platform/reporting/PageRenderer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

namespace korva::reporting {

namespace {
// Drawing happens in hundredths of a millimetre, so that font sizes, which Qt takes in
// whole pixels, are exact to a fraction of a percent at any zoom.
constexpr double kUnitsPerMm = 100.0;
// A 12 point font is 12 * 25.4 / 72 = 4.233 mm high, so about 423 drawing units.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr qint64 kNotLookedUp = -1;
} // namespace

PageRenderer::PageRenderer() = default;

PageRenderer::~PageRenderer() = default;

void PageRenderer::prepareFaces(const std::vector<ReportFont> &fonts)
{
    // Grows only: after a shorter font list the surplus faces stay, and their empty runs are
    // skipped in drawing.
    m_faces.resize(std::max(m_faces.size(), fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        std::unique_ptr<Face> &slot = m_faces[i];
        // Another document may number its fonts otherwise.
        if (slot && slot->font == fonts[i])
            continue;
        slot = std::make_unique<Face>();
        slot->font = fonts[i];
        slot->qfont = slot->font.qfont(slot->font.pointSize * kMmPerPoint * kUnitsPerMm);
        slot->raw = QRawFont::fromFont(slot->qfont);
        slot->ascent = QFontMetricsF(slot->qfont).ascent();
        slot->glyph.fill(kNotLookedUp);
    }
}

// Returns false with the run untouched if any character cannot be taken, so the caller can draw
// the whole text another way.
bool PageRenderer::addToRun(Face &f, QStringView text, QPointF origin)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    // Looks up every glyph before the next loop appends any; appending here would leave half a
    // refused text in the run, to be drawn twice.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (f.glyph[u] == kNotLookedUp) {
            const QList<quint32> glyphs = f.raw.glyphIndexesForString(QString(c));
            // One glyph per character, which Latin-1 in the report's faces always gives; a
            // character the face lacks goes through Qt's shaping and its fallback fonts.
            if (glyphs.size() != 1 || glyphs[0] == 0)
                return false;
            f.glyph[u] = glyphs[0];
            f.advance[u] = f.raw.advancesForGlyphIndexes(glyphs).value(0);
        }
    }
    for (const QChar c : text) {
        f.runGlyphs.append(quint32(f.glyph[c.unicode()]));
        f.runPositions.append(origin);
        origin += f.advance[c.unicode()];
    }
    return true;
}

void PageRenderer::render(QPainter &painter, const Page &page, const std::vector<ReportFont> &fonts,
                          const QRectF &target)
{
    painter.save();
    painter.translate(target.topLeft());
    // Only the width sets the scale: a 210 mm page on a target 420 wide gives 420 / 210 / 100 =
    // 0.02, so 1 mm covers 2 target units.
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

    prepareFaces(fonts);
    std::vector<const Page::Text *> shaped;
    for (const Page::Text &t : page.texts) {
        Face &f = *m_faces[t.font];
        // The page gives the top of a text, but glyphs are placed by their baseline, hence the
        // added ascent.
        if (!addToRun(f, page.text(t), QPointF(t.x * kUnitsPerMm, t.y * kUnitsPerMm + f.ascent)))
            shaped.push_back(&t);
    }
    for (const auto &f : m_faces) {
        if (!f || f->runGlyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(f->raw);
        run.setGlyphIndexes(f->runGlyphs);
        run.setPositions(f->runPositions);
        painter.setPen(f->font.color);
        painter.drawGlyphRun(QPointF(), run);
        // The face is kept for the next page, which would otherwise print this page's texts again.
        f->runGlyphs.clear();
        f->runPositions.clear();
    }
    for (const Page::Text *t : shaped) {
        const Face &f = *m_faces[t->font];
        painter.setFont(f.qfont);
        painter.setPen(f.font.color);
        const QStringView text = page.text(*t);
        // The page's own characters, not a copy: the text is drawn before the page can change.
        painter.drawText(QPointF(t->x * kUnitsPerMm, t->y * kUnitsPerMm + f.ascent),
                         QString::fromRawData(text.data(), text.size()));
    }
    painter.restore();
}

void renderPage(QPainter &painter, const Page &page, const std::vector<ReportFont> &fonts, const QRectF &target)
{
    // The glyph tables go with this temporary renderer, so drawing many pages is cheaper with one
    // PageRenderer kept.
    PageRenderer().render(painter, page, fonts, target);
}

} // namespace korva::reporting
