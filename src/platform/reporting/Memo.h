#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

// Text over several lines, wrapped at word boundaries; empty lines are kept. Its text is
// `field` of the current row when a field is named, else `text` (which a print handler
// usually sets). With `stretch` the band grows downwards to hold every line; without, the
// memo keeps its height and the lines that do not fit are cut.
class Memo : public Element {
public:
    explicit Memo(QString name) : Element(Kind::Memo, std::move(name)) {}
    QString text;
    QString field;
    bool stretch = true;
};

} // namespace korva::reporting
