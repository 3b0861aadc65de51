/*
 * Keeps a list of windows with their translation sets and applies the active language to each of
 * them. A window gets its texts when it is registered and again at every setActiveLanguage() call;
 * its destroyed signal leads back to unregisterWindow(), so the list does not outlive its windows.
 */
#include "platform/ui/LanguageDispatcher.h"

#include <QWidget>
#include <algorithm>

namespace korva::ui {

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent) {}

QString LanguageDispatcher::languageName(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("Portuguese");
    case 2:
        return QStringLiteral("Spanish");
    case 3:
        return QStringLiteral("English");
    default:
        return {};
    }
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    m_active = (language >= 1 && language <= kLanguageCount) ? language : kDesignLanguage;
    for (const Registration &registration : m_windows)
        registration.set.apply(registration.root, m_active);
    // Comes after the loop, so listeners find the windows already switched; it is emitted even
    // when the language stays the same.
    emit activeLanguageChanged(m_active);
}

void LanguageDispatcher::registerWindow(QWidget *root, TranslationSet set)
{
    if (!root)
        return;
    set.apply(root, m_active);
    const auto found =
        std::find_if(m_windows.begin(), m_windows.end(), [root](const Registration &r) { return r.root == root; });
    // The first registration's destroyed connection still stands, so returning here avoids a
    // second one.
    if (found != m_windows.end()) {
        found->set = std::move(set);
        return;
    }
    m_windows.push_back({root, std::move(set)});
    // The context object ends the connection when the dispatcher goes first.
    connect(root, &QObject::destroyed, this, [this, root] { unregisterWindow(root); });
}

void LanguageDispatcher::unregisterWindow(QWidget *root)
{
    if (root)
        disconnect(root, &QObject::destroyed, this, nullptr);
    // A destroyed window's QPointer is already null: drop those entries too.
    std::erase_if(m_windows, [root](const Registration &r) { return r.root.isNull() || r.root == root; });
}

QString LanguageDispatcher::standardText(const QString &key) const { return m_standardTexts.text(key, m_active); }

} // namespace korva::ui
