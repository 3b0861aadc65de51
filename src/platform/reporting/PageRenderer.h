#pragma once

#include "platform/reporting/Page.h"
#include "platform/reporting/ReportFont.h"

#include <QRectF>
#include <vector>

class QPainter;

namespace korva::reporting {

// Draws a laid-out page with a QPainter (viewer, printer, PDF writer alike), scaled to fill
// `target` (in the painter's coordinates; the paper's proportions are the caller's concern).
void renderPage(QPainter &painter, const Page &page, const std::vector<ReportFont> &fonts, const QRectF &target);

} // namespace korva::reporting
