#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

class Group;

// The sum of a field over the rows printed so far; it starts again after `resetGroup`
// breaks (never, without one). Nulls count as 0. The element only says what is summed: the
// running value belongs to each run of the report, and handlers read it from their
// PrintContext.
class Sum : public Element {
public:
    Sum(QString name, QString field) : Element(Kind::Sum, std::move(name)), field(std::move(field)) {}
    QString field;
    QString displayFormat;
    const Group *resetGroup = nullptr;
};

} // namespace korva::reporting
