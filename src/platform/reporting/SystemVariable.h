#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

// The date and time the output started, written with `format` (e.g. "dd/mm/yyyy hh:nn"),
// or the page number.
class SystemVariable : public Element {
public:
    enum class Variable { PrintDateTime, PageNumber };
    SystemVariable(QString name, Variable variable) : Element(Kind::SystemVariable, std::move(name)), variable(variable)
    {}
    Variable variable;
    QString format = QStringLiteral("dd/mm/yyyy");
};

} // namespace korva::reporting
