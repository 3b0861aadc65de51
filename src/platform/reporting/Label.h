#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

// Fixed text; a handler may change it between prints.
class Label : public Element {
public:
    explicit Label(QString name, QString text = QString())
        : Element(Kind::Label, std::move(name)), text(std::move(text))
    {}
    QString text;
};

} // namespace korva::reporting
