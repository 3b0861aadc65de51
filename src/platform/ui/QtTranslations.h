#pragma once

#include <memory>

class QTranslator;

namespace korva::ui {

// Qt's own texts (dialog buttons, the print and file dialogs) in the module's language, from the
// translations Qt ships (Debian's qt6-translations-l10n): Portuguese for language 1, Spanish for
// 2, Qt's English for any other. Whole-process, like every Qt translator: installed while this
// lives and a language is selected, removed when it goes.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Replaces the language installed; false when Qt's file for it is missing (Qt's English stays).
    bool select(int language);

private:
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace korva::ui
