#pragma once

#include <QPixmap>

namespace korva::errors {

// The error window's two pictures, drawn rather than loaded so that the module carries no image
// files: the white panel framed in blue with the blue band that bears the suite's name, and the
// round dark-blue sign with a white exclamation mark.
QPixmap errorPanelPicture();
QPixmap warningSignPicture();

} // namespace korva::errors
