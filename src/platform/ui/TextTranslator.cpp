#include "platform/ui/TextTranslator.h"

namespace korva::ui {

QString TextTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    // A null answer sends Qt on to the next translator, and finally to the source text.
    return m_texts.value(QString::fromUtf8(sourceText));
}

} // namespace korva::ui
