#pragma once

#include "platform/reporting/ReportFont.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>

namespace korva::reporting {

class PrintContext;

// Something a band prints. Geometry is in millimetres from the band's top left corner.
class Element {
public:
    enum class Kind { Label, DataText, Memo, Sum, Picture, Line, SystemVariable };

    Element(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}
    virtual ~Element() = default;
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    QRectF geometry;
    bool visible = true;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor background; // invalid: transparent
    // A single-line text wider than its cell is cut at the cell's edge, or printed whole
    // (amounts and codes, where a cut would print another number): right-aligned, it first
    // takes the blank room to its left on its line, then shrinks until it fits.
    enum class Overflow { Cut, Whole };
    Overflow overflow = Overflow::Cut;
    // Runs each time the element is about to print (after its band's handler).
    std::function<void(Element &, const PrintContext &)> onPrint;

private:
    Kind m_kind;
    QString m_name;
};

} // namespace korva::reporting
