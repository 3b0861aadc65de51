#pragma once

#include "platform/reporting/Element.h"

namespace korva::reporting {

class Group;

// A field of the current row, written with a display format. With `suppressRepeated` it
// prints only when its text differs from the one it printed last; the first row after
// `resetGroup` breaks, and the first row of each page, print it again.
class DataText : public Element {
public:
    DataText(QString name, QString field) : Element(Kind::DataText, std::move(name)), field(std::move(field)) {}
    QString field;
    QString displayFormat;
    bool suppressRepeated = false;
    const Group *resetGroup = nullptr;
};

} // namespace korva::reporting
