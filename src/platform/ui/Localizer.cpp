/*
 * Reads translations from a sectioned UTF-8 file and serves one language's texts through a single
 * Qt translator. load() fills the language list, selectLanguage() hands the chosen table to the
 * translator and activate() installs it. They are called in that order: load() drops the earlier
 * selection, and activate() does nothing without one. File and syntax problems are thrown as an
 * Error naming the file, while loadAndActivate() runs all three steps inside the application's
 * dispatch.
 */
#include "platform/ui/Localizer.h"

#include "platform/core/Error.h"
#include "platform/ui/ModuleApplication.h"
#include "platform/ui/TextTranslator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <utility>

namespace korva::ui {

namespace {

const QString kLanguagesSection = QStringLiteral("Languages");

Error fileError(const QString &path, const QString &what)
{
    return Error(QStringLiteral("Translation file %1: %2").arg(path, what));
}

QString lineError(int line, const QString &what) { return QStringLiteral("line %1: %2").arg(line).arg(what); }

// "source=translation", split at the first "=" that is not escaped; "\=", "\\", "\n" and "\t"
// stand for "=", "\", a line break and a tab. Both sides are trimmed.
std::pair<QString, QString> splitPair(const QString &line, int lineNumber)
{
    QString parts[2];
    int side = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Only the first unescaped "=" separates: "a=b=c" gives "a" and "b=c", while "a\=b=c"
        // gives "a=b" and "c".
        if (c == QLatin1Char('=') && side == 0) {
            side = 1;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            parts[side] += c;
            continue;
        }
        // A backslash at the end of the line leaves a null character here, which ends in the
        // unknown escape error.
        const QChar next = i + 1 < line.size() ? line[++i] : QChar();
        if (next == QLatin1Char('=') || next == QLatin1Char('\\'))
            parts[side] += next;
        else if (next == QLatin1Char('n'))
            parts[side] += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            parts[side] += QLatin1Char('\t');
        else
            throw Error(lineError(lineNumber, QStringLiteral("unknown escape \"\\%1\"").arg(next)));
    }
    if (side == 0)
        throw Error(lineError(lineNumber, QStringLiteral("\"source=translation\" expected")));
    // Only the source must have text; an empty translation, as in "Close=", is accepted.
    const QString source = parts[0].trimmed();
    if (source.isEmpty())
        throw Error(lineError(lineNumber, QStringLiteral("empty source text")));
    return {source, parts[1].trimmed()};
}

} // namespace

Localizer::Localizer() : m_translator(std::make_unique<TextTranslator>()) {}

// Takes the translator out of the application before the member that owns it is destroyed.
Localizer::~Localizer() { deactivate(); }

void Localizer::clear()
{
    deactivate();
    m_languages.clear();
    // With -1, activate() refuses to install until selectLanguage() has run again.
    m_selected = -1;
    m_translator->setTexts({});
}

void Localizer::load(const QString &path)
{
    // Clearing first means that a load that throws leaves no languages and nothing installed, not
    // the previous file's texts.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure itself: it returns the bytes it got, so the error state tells a
    // broken read from a short file.
    if (file.error() != QFileDevice::NoError)
        throw fileError(path, file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder(bytes);
    if (decoder.hasError())
        throw fileError(path, QStringLiteral("not UTF-8 text"));

    // Parsed into locals and moved to m_languages only after the last check, so a bad file never
    // leaves half a list. The order of listing becomes the position that selectLanguage() takes.
    std::vector<Language> languages;
    std::map<QString, QHash<QString, QString>> sections; // language name -> texts
    QString section;
    int lineNumber = 0;
    try {
        for (const QStringView rawLine : QStringView(content).split(QLatin1Char('\n'))) {
            ++lineNumber;
            // Trimming also removes the "\r" that a CRLF file leaves at the end of each line.
            const QString line = rawLine.trimmed().toString();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2).trimmed();
                if (section.isEmpty())
                    throw Error(lineError(lineNumber, QStringLiteral("section without a name")));
                continue;
            }
            if (section.isEmpty())
                throw Error(lineError(lineNumber, QStringLiteral("text outside any section")));
            // In this section the whole line is a language name; escapes and "=" have no meaning
            // here.
            if (section == kLanguagesSection) {
                if (std::any_of(languages.begin(), languages.end(), [&](const Language &l) { return l.name == line; }))
                    throw Error(lineError(lineNumber, QStringLiteral("language \"%1\" listed twice").arg(line)));
                languages.push_back({line, {}});
                continue;
            }
            auto [source, translation] = splitPair(line, lineNumber);
            // A source text repeated within a section keeps its last translation, and a section
            // opened twice goes on filling the same table.
            sections[section].insert(source, translation);
        }
    } catch (const Error &e) {
        throw fileError(path, e.message());
    }
    if (languages.empty())
        throw fileError(path, QStringLiteral("no language listed in [%1]").arg(kLanguagesSection));
    // Matched only after the whole file is read, so a language's section may stand before the list
    // that names it. A listed language with no section keeps an empty table.
    for (auto &entry : sections) {
        const QString &name = entry.first;
        const auto language =
            std::find_if(languages.begin(), languages.end(), [&](const Language &l) { return l.name == name; });
        if (language == languages.end())
            throw fileError(path, QStringLiteral("section [%1] is not a listed language").arg(name));
        language->texts = std::move(entry.second);
    }
    m_languages = std::move(languages);
}

QStringList Localizer::languages() const
{
    QStringList names;
    for (const Language &language : m_languages)
        names << language.name;
    return names;
}

void Localizer::selectLanguage(int position)
{
    // Also keeps std::clamp valid, as its upper bound would be -1 for an empty list.
    if (m_languages.empty())
        return;
    // With three languages, position 7 selects index 2 and -4 selects index 0.
    m_selected = std::clamp(position, 0, int(m_languages.size()) - 1);
    m_translator->setTexts(m_languages[std::size_t(m_selected)].texts);
    if (m_active) {
        // Installing again is what tells the widgets that their texts changed.
        deactivate();
        activate();
    }
}

void Localizer::activate()
{
    // The m_active check keeps the translator from being installed twice.
    if (m_active || m_selected < 0 || !QCoreApplication::instance())
        return;
    // Qt answers false for a language without texts but installs the translator all the same.
    QCoreApplication::installTranslator(m_translator.get());
    m_active = true;
}

void Localizer::deactivate()
{
    if (!m_active)
        return;
    QCoreApplication::removeTranslator(m_translator.get());
    m_active = false;
}

bool Localizer::loadAndActivate(ModuleApplication &application, QObject *sender, const QString &path, int position)
{
    // Returns before load() can clear anything, so a missing file leaves the current languages and
    // texts in place.
    if (!QFileInfo::exists(path))
        return false;
    application.dispatch(sender, [&] {
        load(path);
        selectLanguage(position);
        activate();
    });
    // load() begins by deactivating, so true here means that this call installed the translator,
    // not an earlier one.
    return m_active;
}

} // namespace korva::ui
