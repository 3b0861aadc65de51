/*
 * Writes translated texts into a window through Qt's meta-object properties. add and addText fill
 * two separate stores: apply matches the first against the object tree, text answers from the
 * second. Both check the language before they call pick, which relies on that.
 */
#include "platform/ui/TranslationSet.h"

#include <QWidget>

namespace korva::ui {

namespace {

// The class name without its namespaces: "korva::forms::TF_Print_Form5" is "TF_Print_Form5".
QString unqualifiedClassName(const QObject *object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

void TranslationSet::add(const QString &name, Property property, Texts texts)
{
    m_entries.push_back({name, property, std::move(texts)});
}

void TranslationSet::addText(const QString &key, Texts texts) { m_texts.insert(key, std::move(texts)); }

// Needs `language` within 1 to 3: language 3 reads texts[2], and falls back to texts[0] when that
// is empty.
const QString &TranslationSet::pick(const Texts &texts, int language)
{
    const QString &chosen = texts[std::size_t(language - 1)];
    return chosen.isEmpty() ? texts[0] : chosen;
}

QString TranslationSet::text(const QString &key, int language) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd() || language < 1 || language > kLanguageCount)
        return {};
    return pick(*found, language);
}

void TranslationSet::setProperty(QObject *object, Property property, const QString &value)
{
    // Never creates a dynamic property on an object that has no such text.
    const auto setIfPresent = [&](const char *name) {
        if (object->metaObject()->indexOfProperty(name) < 0)
            return false;
        object->setProperty(name, value);
        return true;
    };
    switch (property) {
    case Property::Caption:
        // A QPushButton has "text" and stops here; a QGroupBox has none, so its "title" is set.
        if (!setIfPresent("text"))
            setIfPresent("title");
        break;
    case Property::Hint:
        setIfPresent("toolTip");
        break;
    case Property::WindowTitle:
        setIfPresent("windowTitle");
        break;
    }
}

void TranslationSet::apply(QWidget *root, int language) const
{
    if (!root || language < 1 || language > kLanguageCount)
        return;
    // Entries run in the order added, so of two for the same object and property the later one
    // stays.
    for (const Entry &entry : m_entries) {
        if (entry.name.isEmpty())
            continue; // an empty name would match every object
        const QString &value = pick(entry.texts, language);
        if (entry.property == Property::WindowTitle) {
            if (entry.name == root->objectName() || entry.name == unqualifiedClassName(root))
                setProperty(root, entry.property, value);
            continue;
        }
        // findChildren searches all levels below the root but leaves the root itself out, hence
        // this separate test.
        if (root->objectName() == entry.name)
            setProperty(root, entry.property, value);
        for (QObject *object : root->findChildren<QObject *>(entry.name))
            setProperty(object, entry.property, value);
    }
}

} // namespace korva::ui
