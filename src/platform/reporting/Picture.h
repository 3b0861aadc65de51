#pragma once

#include "platform/reporting/Element.h"

#include <QImage>

namespace korva::reporting {

// An image stretched to its frame (aspect ratio not kept); a null image prints nothing.
class Picture : public Element {
public:
    explicit Picture(QString name) : Element(Kind::Picture, std::move(name)) {}
    QImage image;
};

} // namespace korva::reporting
