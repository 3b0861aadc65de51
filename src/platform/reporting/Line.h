#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

// A horizontal rule along the top edge of its geometry, or a vertical one along the left.
class Line : public Element {
public:
    explicit Line(QString name) : Element(Kind::Line, std::move(name)) {}
    double weightPoints = 0.75;
    bool vertical = false;
};

} // namespace korva::reporting
