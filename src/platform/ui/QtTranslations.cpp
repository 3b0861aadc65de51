/*
 * Swaps the process-wide QTranslator for Qt's own texts: select drops the old one, then loads and
 * installs the new.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korva::ui {

QtTranslations::QtTranslations() = default;

// 0 names no file, so this only removes what is installed.
QtTranslations::~QtTranslations() { select(0); }

bool QtTranslations::select(int language)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const char *file = language == 1 ? "qtbase_pt_BR" : language == 2 ? "qtbase_es" : nullptr;
    if (!file)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLatin1String(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Qt keeps just the pointer, so m_translator must hold the object while it is installed.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

} // namespace korva::ui
