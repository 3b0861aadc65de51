#pragma once

#include "platform/ui/TranslationSet.h"

namespace korva::forms {

// The translation set of TF_Print_Form5: the window title, the toolbar's captions and hints, and
// the captions and button texts of the standard message boxes, in Portuguese, Spanish and
// English. Register it with the language dispatcher for each printable window, and as the
// dispatcher's standard texts.
ui::TranslationSet printFormTranslations();

} // namespace korva::forms
