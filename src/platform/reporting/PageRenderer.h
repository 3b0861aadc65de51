#pragma once

#include "platform/reporting/Page.h"
#include "platform/reporting/ReportFont.h"

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <array>
#include <memory>
#include <vector>

class QPainter;

namespace korva::reporting {

// Draws laid-out pages with a QPainter (viewer, printer alike), scaled to fill `target` (in
// the painter's coordinates; the paper's proportions are the caller's concern).
//
// Latin-1 texts are drawn as glyph runs from tables of glyphs and advances that the renderer
// keeps between pages, one run per font and page, so nothing is shaped again; other texts
// are shaped by Qt, which also finds fallback fonts for characters the face lacks. Texts of
// different fonts that overlap may therefore stack in another order than the page's.
class PageRenderer {
public:
    PageRenderer();
    ~PageRenderer();
    PageRenderer(const PageRenderer &) = delete;
    PageRenderer &operator=(const PageRenderer &) = delete;

    void render(QPainter &painter, const Page &page, const std::vector<ReportFont> &fonts, const QRectF &target);

private:
    struct Face {
        ReportFont font;
        QFont qfont;
        QRawFont raw;
        double ascent = 0;
        std::array<qint64, 256> glyph; // of a Latin-1 character; -1 until looked up
        std::array<QPointF, 256> advance;
        QList<quint32> runGlyphs; // the page's run in this face
        QList<QPointF> runPositions;
    };
    // A face for every font of the document, kept while the fonts stay the same.
    void prepareFaces(const std::vector<ReportFont> &fonts);
    bool addToRun(Face &face, QStringView text, QPointF origin);

    std::vector<std::unique_ptr<Face>> m_faces; // by the document's font index
};

// One page drawn by a renderer of its own.
void renderPage(QPainter &painter, const Page &page, const std::vector<ReportFont> &fonts, const QRectF &target);

} // namespace korva::reporting
