#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <vector>

class QObject;
class QWidget;

namespace korva::ui {

// The translations of one window: entries keyed by a control's objectName and the property they
// set, and free texts keyed by name (the standard message-box words, for instance). Each holds
// one text per language, 1 Portuguese (the design language), 2 Spanish, 3 English.
class TranslationSet {
public:
    static constexpr int kLanguageCount = 3;
    using Texts = std::array<QString, kLanguageCount>;

    enum class Property {
        Caption,     // the "text" property (buttons, labels, actions), else "title" (group boxes)
        Hint,        // toolTip
        WindowTitle, // the root window's title; keyed by its objectName or its class name
    };

    struct Entry {
        QString name;
        Property property;
        Texts texts;
    };

    void add(const QString &name, Property property, Texts texts);
    void addText(const QString &key, Texts texts);

    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty() && m_texts.isEmpty(); }

    // The free text `key` in `language` (1..3), the design language's where that one is empty;
    // a null string when the key is unknown or the language out of range.
    QString text(const QString &key, int language) const;

    // Sets every entry's property on the objects under `root` (root included) whose objectName is
    // the entry's name; a name that matches nothing is skipped. A window-title entry applies to
    // `root` alone, when the name is its objectName or its class name, so a derived window with a
    // title of its own keeps it.
    void apply(QWidget *root, int language) const;

private:
    static const QString &pick(const Texts &texts, int language);
    static void setProperty(QObject *object, Property property, const QString &value);

    std::vector<Entry> m_entries;
    QHash<QString, Texts> m_texts;
};

} // namespace korva::ui
