/*
 * Reads an argument list into name and value pairs, kept in the order given, which the lookups
 * then search from the front. The caller names the known options in two lists, and the first
 * argument that breaks a rule ends the reading with a reason in `error` and no object. Parsing a
 * number is a separate step, on a text already taken out.
 */
#include "platform/core/CommandOptions.h"

#include <algorithm>
#include <limits>

namespace korva {

std::optional<CommandOptions> CommandOptions::read(const QStringList &arguments, const QStringList &valued,
                                                   const QStringList &flags, QString &error)
{
    CommandOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        QString value;
        if (valued.contains(option)) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(option);
                return std::nullopt;
            }
            // Stepping `i` here keeps the loop from reading the value as an option: in "--port 80
            // --quiet", `i` is 0 at the name, 1 here and 2 at the next round.
            value = arguments.at(++i);
            if (value.startsWith(QLatin1String("--"))) {
                error = QStringLiteral("%1 needs a value, and \"%2\" is an option").arg(option, value);
                return std::nullopt;
            }
        } else if (!flags.contains(option)) {
            error = QStringLiteral("unexpected argument \"%1\"").arg(option);
            return std::nullopt;
        }
        const auto given = std::find_if(options.m_given.cbegin(), options.m_given.cend(),
                                        [&](const auto &pair) { return pair.first == option; });
        // A repeat with an equal value falls through both branches and adds nothing, so each name
        // is stored once; a repeated flag compares null with null and passes too.
        if (given == options.m_given.cend()) {
            options.m_given.append({option, value});
        } else if (given->second != value) {
            error = QStringLiteral("%1 is given twice, as \"%2\" and as \"%3\"").arg(option, given->second, value);
            return std::nullopt;
        }
    }
    return options;
}

bool CommandOptions::contains(const QString &option) const
{
    return std::any_of(m_given.cbegin(), m_given.cend(), [&](const auto &pair) { return pair.first == option; });
}

QString CommandOptions::value(const QString &option, const QString &absent) const
{
    for (const auto &[name, value] : m_given) {
        if (name == option)
            return value;
    }
    return absent;
}

QStringList CommandOptions::arguments(const QStringList &options) const
{
    QStringList list;
    for (const auto &[name, value] : m_given) {
        if (!options.contains(name))
            continue;
        list << name;
        // Null, not empty, marks a flag: an empty but non-null value is still passed on after its
        // name.
        if (!value.isNull())
            list << value;
    }
    return list;
}

std::optional<qint32> CommandOptions::wholeNumber(const QString &text)
{
    // Ten digits make at most 9999999999, which fits 64 bits, so the conversion cannot overflow;
    // 2147483648 gets that far and fails the range test.
    constexpr qsizetype kMaxDigits = 10;
    const bool digits = !text.isEmpty() && text.size() <= kMaxDigits &&
                        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

} // namespace korva
