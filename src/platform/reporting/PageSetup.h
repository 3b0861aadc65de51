#pragma once

#include <QMarginsF>
#include <QSizeF>

namespace korva::reporting {

// Paper and margins in millimetres. `paper` is given portrait; landscape swaps it.
struct PageSetup {
    enum class Orientation { Portrait, Landscape };

    QSizeF paper{210.0, 297.0};
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35}; // left, top, right, bottom

    QSizeF pageSize() const { return orientation == Orientation::Portrait ? paper : paper.transposed(); }
    // The printable area, from the top left corner of the paper.
    QRectF printable() const
    {
        const QSizeF s = pageSize();
        return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                      s.height() - margins.top() - margins.bottom());
    }

    static PageSetup a4Portrait() { return {}; }
    static PageSetup a4Landscape() { return {QSizeF(210.0, 297.0), Orientation::Landscape}; }
};

} // namespace korva::reporting
