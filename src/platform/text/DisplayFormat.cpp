#include "platform/text/DisplayFormat.h"

#include "platform/core/Error.h"
#include "platform/text/Conversions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace korva::text {

namespace {

constexpr int significantDigits = 15;
// Fixed sections write at most this many integer digits; larger values take the general form.
constexpr qsizetype maxIntegerDigits = 18;
constexpr qsizetype maxExponentDigits = 4;

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

} // namespace

// A non-negative value as decimal digits: 0.d1d2...dn x 10^exponent, without trailing zeros;
// no digits at all for zero.
struct DisplayFormat::Digits {
    std::array<char, significantDigits> digit{};
    int count = 0;
    qsizetype exponent = 0;

    // The value at 15 significant digits, so that rounding afterwards works on what the
    // value reads as ("2.675") rather than on its binary neighbour (2.67499999...).
    static Digits of(double magnitude)
    {
        Digits d;
        if (magnitude == 0 || d.readAsShortDecimal(magnitude))
            return d;
        char buffer[32]; // "d.dddddddddddddde-308"
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                       significantDigits - 1)
                             .ptr;
        char *e = std::find(buffer, end, 'e');
        d.digit[0] = buffer[0];
        std::copy(buffer + 2, e, d.digit.begin() + 1);
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
        d.count = significantDigits;
        d.exponent = exponent + 1;
        d.trimZeros();
        return d;
    }

    // Most amounts and quantities are a decimal of a few digits, n / 10^k, that reads back as
    // the double: that decimal is then the value at 15 digits, since it lies within half a unit
    // of the double's last bit and any other decimal of 15 digits lies further off. The
    // division is exact in its rounding, so a false match cannot pass. false: not such a value.
    bool readAsShortDecimal(double magnitude)
    {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        constexpr double kBelow = 1e15; // decimals of at most 15 digits
        for (int k = 0; k < int(std::size(kPowers)); ++k) {
            const double scaled = magnitude * kPowers[k];
            if (scaled >= kBelow)
                return false;
            const auto n = uint64_t(scaled + 0.5);
            if (n >= uint64_t(kBelow))
                return false;
            if (double(n) / kPowers[k] != magnitude)
                continue;
            char reversed[significantDigits];
            int length = 0;
            for (uint64_t rest = n; rest != 0; rest /= 10)
                reversed[length++] = char('0' + rest % 10);
            std::reverse_copy(reversed, reversed + length, digit.begin());
            count = length;
            exponent = length - k;
            trimZeros();
            return true;
        }
        return false;
    }

    // Keeps the first `keep` digits, rounding half away from zero on the next one.
    void roundTo(qsizetype keep)
    {
        if (keep >= count)
            return;
        if (keep < 0) {
            *this = Digits();
            return;
        }
        const bool up = digit[std::size_t(keep)] >= '5';
        count = int(keep);
        if (up) {
            while (count > 0 && digit[std::size_t(count - 1)] == '9')
                --count;
            if (count == 0) {
                digit[0] = '1';
                count = 1;
                ++exponent;
            } else {
                ++digit[std::size_t(count - 1)];
            }
        }
        trimZeros();
    }

    void trimZeros()
    {
        while (count > 0 && digit[std::size_t(count - 1)] == '0')
            --count;
        if (count == 0)
            exponent = 0;
    }
};

DisplayFormat DisplayFormat::parse(QStringView format)
{
    DisplayFormat result;
    result.m_text = format.toString();
    if (format.isEmpty())
        return result;
    const QStringView text(result.m_text);
    qsizetype begin = 0;
    for (qsizetype i = 0;;) {
        if (i == text.size() || text[i] == u';') {
            if (result.m_sections.size() == 3)
                throw ConversionError(QStringLiteral("Display format '%1' has more than three sections").arg(text));
            result.m_sections.push_back(result.parseSection(begin, i));
            if (i == text.size())
                break;
            begin = ++i;
        } else if (isQuote(text[i])) {
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0)
                throw ConversionError(QStringLiteral("Display format '%1' has a quote that is not closed").arg(text));
            i = close + 1;
        } else {
            ++i;
        }
    }
    return result;
}

// The section text from begin to end; its quotes are known to be closed within it.
DisplayFormat::Section DisplayFormat::parseSection(qsizetype begin, qsizetype end) const
{
    Section s;
    s.empty = begin == end;
    qsizetype decimalIndex = -1;
    qsizetype firstZero = -1;
    qsizetype lastZero = -1; // placeholder count up to and including the last "0"
    auto addText = [&s](qsizetype at, qsizetype length) {
        if (length == 0)
            return;
        if (!s.items.empty() && s.items.back().kind == Item::Kind::Text &&
            s.items.back().begin + s.items.back().length == at)
            s.items.back().length += length;
        else
            s.items.push_back({Item::Kind::Text, false, at, length});
    };
    for (qsizetype i = begin; i < end;) {
        const QChar c = m_text[i];
        if (c == u'0' || c == u'#') {
            if (c == u'0') {
                if (firstZero < 0)
                    firstZero = s.digitCount;
                lastZero = s.digitCount + 1;
            }
            ++s.digitCount;
            s.items.push_back({});
            ++i;
        } else if (c == u'.') {
            if (decimalIndex < 0)
                decimalIndex = s.digitCount;
            ++i;
        } else if (c == u',') {
            s.thousands = true;
            ++i;
        } else if (isQuote(c)) {
            const qsizetype close = m_text.indexOf(c, i + 1);
            addText(i + 1, close - i - 1);
            i = close + 1;
        } else if ((c == u'E' || c == u'e') && i + 1 < end && (m_text[i + 1] == u'+' || m_text[i + 1] == u'-')) {
            Item exponent{Item::Kind::Exponent, m_text[i + 1] == u'+', i, 0};
            for (i += 2; i < end && m_text[i] == u'0'; ++i)
                ++exponent.length;
            exponent.length = std::min(exponent.length, maxExponentDigits);
            s.items.push_back(exponent);
            s.scientific = true;
        } else {
            addText(i, 1);
            ++i;
        }
    }
    s.decimalIndex = decimalIndex < 0 ? s.digitCount : decimalIndex;
    s.minIntegerDigits = firstZero < 0 ? 0 : std::max<qsizetype>(0, s.decimalIndex - firstZero);
    s.minDecimals = lastZero < 0 ? 0 : std::max<qsizetype>(0, lastZero - s.decimalIndex);
    return s;
}

void DisplayFormat::roundFor(const Section &section, Digits &digits)
{
    if (section.scientific)
        digits.roundTo(std::clamp<qsizetype>(section.digitCount, 1, significantDigits));
    else
        digits.roundTo(digits.exponent + (section.digitCount - section.decimalIndex));
}

QString DisplayFormat::format(double value, const FormatSettings &fs) const
{
    if (isGeneral() || !std::isfinite(value))
        return floatToText(value, fs);
    const bool negative = value < 0;
    std::size_t index = negative && hasSection(1) ? 1 : 0;
    Digits digits = Digits::of(std::fabs(value));
    roundFor(m_sections[index], digits);
    // What rounds to zero is zero: the zero section, else the first, and never a sign.
    if (digits.count == 0)
        index = hasSection(2) ? 2 : 0;
    const Section &section = m_sections[index];
    if (section.empty || (!section.scientific && digits.exponent > maxIntegerDigits))
        return floatToText(value, fs);
    QString out;
    out.reserve(m_text.size() + 2 * maxIntegerDigits);
    if (negative && index == 0 && digits.count > 0)
        out += u'-';
    write(section, digits, fs, out);
    return out;
}

// Digits go to the placeholders from the left; integer digits that find no placeholder of
// their own all go to the first one. `place` counts the integer positions still to come
// (1 is the units), 0 and below the decimals.
void DisplayFormat::write(const Section &s, const Digits &digits, const FormatSettings &fs, QString &out) const
{
    qsizetype place = s.decimalIndex;
    qsizetype leading = 0; // > 0: digits above the placeholders; < 0: placeholders above the digits
    if (!s.scientific) {
        leading = digits.exponent - s.decimalIndex;
        place = std::max(digits.exponent, s.decimalIndex);
    }
    const QChar thousands = s.thousands ? fs.thousandSeparator : QChar();
    int next = 0;
    auto put = [&](QChar c) {
        if (place == 0)
            out += fs.decimalSeparator;
        out += c;
        if (!thousands.isNull() && place > 1 && (place - 1) % 3 == 0)
            out += thousands;
        --place;
    };
    auto putDigit = [&] {
        if (next < digits.count)
            put(QLatin1Char(digits.digit[std::size_t(next++)]));
        else if (place > -s.minDecimals)
            put(u'0');
        else
            --place;
    };
    for (const Item &item : s.items) {
        switch (item.kind) {
        case Item::Kind::Digit:
            if (leading < 0) {
                ++leading;
                if (place <= s.minIntegerDigits)
                    put(u'0');
                else
                    --place;
            } else {
                for (; leading > 0; --leading)
                    putDigit();
                putDigit();
            }
            break;
        case Item::Kind::Text:
            out += QStringView(m_text).sliced(item.begin, item.length);
            break;
        case Item::Kind::Exponent: {
            const qsizetype exponent = digits.count == 0 ? 0 : digits.exponent - s.decimalIndex;
            out += m_text[item.begin];
            if (exponent < 0)
                out += u'-';
            else if (item.plusSign)
                out += u'+';
            const QString number = QString::number(exponent < 0 ? -exponent : exponent);
            out += QString(std::max<qsizetype>(0, item.length - number.size()), u'0');
            out += number;
            break;
        }
        }
    }
}

// The one place where a field value's type picks how it is shown.
QString DisplayFormat::formatValue(const QVariant &value, const FormatSettings &fs) const
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? dateTime(value.toDate()) : value.toDateTime();
        return m_text.isEmpty() ? dateTimeToText(dt, fs) : formatDateTime(m_text, dt);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // The general form of an integer keeps all its digits.
        return isGeneral() ? value.toString() : format(value.toDouble(), fs);
    case QMetaType::Double:
    case QMetaType::Float:
        return format(value.toDouble(), fs);
    default:
        return value.toString();
    }
}

QString formatFloat(QStringView format, double value, const FormatSettings &fs)
{
    return DisplayFormat::parse(format).format(value, fs);
}

} // namespace korva::text
