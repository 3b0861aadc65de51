#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QObject;

namespace korva::ui {

class ModuleApplication;
class TextTranslator;

// Translates Qt's own built-in texts (dialog buttons, the print dialog, ...) from a translation
// file of ours (docs/TRANSLATIONS.md): load the file, select a language by its position in the
// file, activate.
class Localizer {
public:
    Localizer();
    ~Localizer();
    Localizer(const Localizer &) = delete;
    Localizer &operator=(const Localizer &) = delete;

    // Replaces what was loaded. Throws korva::Error naming the file (and the line) when it cannot
    // be read or is not a valid translation file; the localizer is then empty and inactive.
    void load(const QString &path);

    // The languages of the loaded file, in its order.
    QStringList languages() const;

    // Selects the language at `position` (from 0), clamped to the languages present; nothing to
    // select when none is loaded. An active localizer switches at once.
    void selectLanguage(int position);
    int selectedLanguage() const { return m_selected; } // -1 when none

    // Installs the translator in the application; activating with no language selected does
    // nothing.
    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

    // Start-up of a module: when `path` exists, loads it, selects `position` and activates. An
    // absent file is no error; a failure to load goes to `application`'s handler (with `sender`)
    // and leaves the localizer inactive. Returns whether the localizer is active.
    bool loadAndActivate(ModuleApplication &application, QObject *sender, const QString &path, int position);

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };

    void clear();

    std::vector<Language> m_languages;
    std::unique_ptr<TextTranslator> m_translator;
    int m_selected = -1;
    bool m_active = false;
};

} // namespace korva::ui
