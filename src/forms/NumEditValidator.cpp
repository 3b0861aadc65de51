/*
 * Decides whether a text is a number the numeric box may hold. validate() asks isNumber() about
 * the shape, then applies the decimals limit read from the callback, and last strips surrounding
 * blanks in place. The answer is Invalid or Acceptable, never Intermediate.
 */
#include "forms/NumEditValidator.h"

#include "platform/text/FormatSettings.h"

#include <algorithm>

namespace korva::forms {

namespace {

// ASCII digits only; QChar::isDigit would also let in the digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

NumEditValidator::NumEditValidator(std::function<int()> decimals, QObject *parent)
    : QValidator(parent), m_decimals(std::move(decimals))
{}

bool NumEditValidator::isNumber(QStringView text)
{
    const text::FormatSettings &settings = text::FormatSettings::module();
    const QStringView t = text.trimmed();
    const qsizetype separator = t.indexOf(settings.decimalSeparator);
    if (separator >= 0 && t.indexOf(settings.decimalSeparator, separator + 1) >= 0)
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c) || c == u'-' || c == settings.decimalSeparator)
            continue;
        // With "." for thousands and "," for decimals, "1.234,5" passes here, while ".234" and
        // "1,2.345" fail.
        if (c != settings.thousandSeparator || (separator >= 0 && i > separator) || i == 0 || !isDigit(t[i - 1]))
            return false;
        // Exactly three digits, then the end of the whole part.
        qsizetype end = i + 1;
        while (end < t.size() && isDigit(t[end]))
            ++end;
        if (end - i - 1 != 3)
            return false;
    }
    return true;
}

QValidator::State NumEditValidator::validate(QString &input, int &pos) const
{
    if (!isNumber(input))
        return Invalid;
    const qsizetype separator = input.indexOf(text::FormatSettings::module().decimalSeparator);
    if (separator >= 0) {
        const auto decimals = std::count_if(input.begin() + separator + 1, input.end(), isDigit);
        if (m_decimals() == 0 || decimals > m_decimals())
            return Invalid;
    }
    const QString trimmed = input.trimmed();
    if (trimmed.size() != input.size()) {
        qsizetype leading = 0;
        while (leading < input.size() && input[leading].isSpace())
            ++leading;
        // Blanks cut from the front move the caret: "  12 " with pos 5 gives 3, then 2, the new
        // length.
        pos = int(std::clamp<qsizetype>(pos - leading, 0, trimmed.size()));
        input = trimmed;
    }
    return Acceptable;
}

} // namespace korva::forms
