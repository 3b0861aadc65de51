#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

class Group;

// The sum of a field over the rows printed so far; it starts again after `resetGroup`
// breaks (never, without one). Nulls count as 0. `value()` is current inside handlers.
class Sum : public Element {
public:
    Sum(QString name, QString field) : Element(Kind::Sum, std::move(name)), field(std::move(field)) {}
    QString field;
    QString displayFormat;
    const Group *resetGroup = nullptr;

    double value() const { return m_value; }

private:
    friend class PageGenerator;
    double m_value = 0;
};

} // namespace korva::reporting
