#pragma once

#include "platform/ui/TranslationSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;

namespace korva::ui {

// The module-wide translation dispatcher: languages 1 "Portuguese" (the design language),
// 2 "Spanish", 3 "English". Windows register their translation set; setting the active language
// switches every registered window at once. It also holds the table of the standard message-box
// captions and button texts, supplied by whoever configures the module.
class LanguageDispatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int kDesignLanguage = 1;
    static constexpr int kLanguageCount = TranslationSet::kLanguageCount;

    explicit LanguageDispatcher(QObject *parent = nullptr);

    // "Portuguese", "Spanish", "English"; an empty string outside 1..3.
    static QString languageName(int language);

    int activeLanguage() const { return m_active; }

    // A number outside 1..3 selects the design language: the windows show the texts they were
    // designed with rather than keep a language nobody asked for.
    void setActiveLanguage(int language);

    // Applies the active language to `root` now and at every later switch, until `root` is
    // destroyed or unregistered. Registering the same window again replaces its set.
    void registerWindow(QWidget *root, TranslationSet set);
    void unregisterWindow(QWidget *root);
    int registeredWindowCount() const { return int(m_windows.size()); }

    void setStandardTexts(TranslationSet texts) { m_standardTexts = std::move(texts); }

    // The standard text `key` in the active language; a null string when no table holds it.
    QString standardText(const QString &key) const;

signals:
    void activeLanguageChanged(int language);

private:
    struct Registration {
        QPointer<QWidget> root;
        TranslationSet set;
    };

    int m_active = kDesignLanguage;
    std::vector<Registration> m_windows;
    TranslationSet m_standardTexts;
};

} // namespace korva::ui
