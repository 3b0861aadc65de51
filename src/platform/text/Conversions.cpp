/*
 * Converts text to 32-bit integers and doubles, and doubles and date-times to text; separators and
 * default date patterns come from the FormatSettings passed in. Each try function scans left to
 * right with one index and gives nullopt unless the scan reaches the end of the text, while its
 * parse twin calls it and throws ConversionError instead. For output, floatToText rewrites the
 * C-locale form of a number, and dateTimeToText hands the patterns of the settings to
 * formatDateTime, which expands them letter by letter. Nothing is remembered between calls.
 */
#include "platform/text/Conversions.h"

#include "platform/core/Error.h"

#include <cmath>
#include <limits>

namespace korva::text {

namespace {

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Narrower than QChar::isDigit, which also accepts digits of other scripts; callers subtract '0'
// from the code unit, so only ASCII may pass.
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

std::optional<qint32> tryParseInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Nothing is left after the blanks, sign or prefix: "", "-", "$" and "0x" all fail here. A
    // lone "0" is not taken for a prefix and goes on as decimal.
    if (i >= n)
        return std::nullopt;
    quint64 value = 0;
    // A negative decimal may reach one more than a positive one, so "-2147483648" parses and
    // "2147483648" does not.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < n; ++i) {
        const int d = hex ? hexDigit(text[i]) : (isAsciiDigit(text[i]) ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + quint64(d);
        // Checked after each digit, so the 64-bit accumulator cannot overflow however long the
        // text is.
        if (value > limit)
            return std::nullopt;
    }
    // Hexadecimal keeps the 32-bit pattern, so "$FFFFFFFF" reads as -1.
    qint64 result = hex ? qint64(qint32(quint32(value))) : qint64(value);
    if (negative)
        result = -result;
    // Catches a negated hexadecimal minimum: "-$80000000" reads as -2147483648, and its negation
    // 2147483648 does not fit.
    if (result < std::numeric_limits<qint32>::min() || result > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(result);
}

qint32 parseInteger(QStringView text)
{
    if (const auto v = tryParseInteger(text))
        return *v;
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

std::optional<double> tryParseFloat(QStringView text, const FormatSettings &fs)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString plain; // C-locale form handed to the standard parser
    plain.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))
        plain += t[i++];
    int digits = 0;
    while (i < n && isAsciiDigit(t[i])) {
        plain += t[i++];
        ++digits;
    }
    // With "," as the separator, a "." in the text matches nothing here, stays unread and fails
    // the end check below.
    if (i < n && t[i] == fs.decimalSeparator) {
        plain += QLatin1Char('.');
        ++i;
        while (i < n && isAsciiDigit(t[i])) {
            plain += t[i++];
            ++digits;
        }
    }
    // Digits on both sides of the separator count together, so ",5" passes while "-" and "," alone
    // fail.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            plain += t[i++];
        int expDigits = 0;
        while (i < n && isAsciiDigit(t[i])) {
            plain += t[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // The syntax can be right and the value still too large, as in "1E999"; that fails rather than
    // giving infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double parseFloat(QStringView text, const FormatSettings &fs)
{
    if (const auto v = tryParseFloat(text, fs))
        return *v;
    throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QString floatToText(double value, const FormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    // These words cannot be read back: tryParseFloat finds no digits in them.
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen digits hide binary noise, so 0.1 + 0.2 gives "0.3"; the text may therefore not read
    // back as the identical double.
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1.5e+20" is written "1,5E20", "1e-07" as "1E-7".
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        const bool neg = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, (neg || exponent.startsWith(QLatin1Char('+'))) ? 1 : 0);
        // Stops at one digit so that the exponent never becomes empty.
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = mantissa + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exponent;
    }
    s.replace(QLatin1Char('.'), fs.decimalSeparator);
    return s;
}

QDateTime dateTime(QDate date, QTime time) { return QDateTime(date, time, Qt::UTC); }

QDateTime currentDateTime()
{
    // Date and time come from one reading of the clock; two readings could straddle midnight. The
    // local figures are relabelled as UTC, not converted.
    const QDateTime now = QDateTime::currentDateTime();
    return dateTime(now.date(), now.time());
}

QString formatDateTime(QStringView format, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    qsizetype i = 0;
    const qsizetype n = format.size();
    // Length of the run of one letter from the current position, in either case, so "DD" works
    // like "dd".
    auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && format[k].toLower() == c)
            ++k;
        return k - i;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = format[i].toLower();
        if (format[i] == QLatin1Char('"') || format[i] == QLatin1Char('\'')) {
            const QChar quote = format[i];
            qsizetype k = i + 1;
            while (k < n && format[k] != quote)
                out += format[k++];
            // An unclosed quote makes the rest of the format literal.
            i = k < n ? k + 1 : k;
            continue;
        }
        qsizetype len = 0;
        if (c == QLatin1Char('d')) {
            // Longer runs are taken in pieces: "ddd" on the 5th writes "05" and then "5".
            len = std::min<qsizetype>(run(c), 2);
            out += len == 2 ? two(d.day()) : QString::number(d.day());
        } else if (c == QLatin1Char('m')) {
            // Always the month, even after hours; minutes are "n", so "hh:mm" would show the
            // month.
            len = std::min<qsizetype>(run(c), 2);
            out += len == 2 ? two(d.month()) : QString::number(d.month());
        } else if (c == QLatin1Char('y')) {
            len = run(c);
            if (len >= 4) {
                len = 4;
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            } else {
                // One to three letters give the two-digit year, and a third starts a new run:
                // "yyy" in 2024 writes "2424".
                len = std::min<qsizetype>(len, 2);
                out += two(d.year() % 100);
            }
        } else if (c == QLatin1Char('h')) {
            len = std::min<qsizetype>(run(c), 2);
            out += len == 2 ? two(t.hour()) : QString::number(t.hour());
        } else if (c == QLatin1Char('n')) {
            len = std::min<qsizetype>(run(c), 2);
            out += len == 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (c == QLatin1Char('s')) {
            len = std::min<qsizetype>(run(c), 2);
            out += len == 2 ? two(t.second()) : QString::number(t.second());
        } else {
            // Copies the original character, not the lowered one, so the case of unquoted text
            // survives.
            out += format[i];
            len = 1;
        }
        i += len;
    }
    return out;
}

QString dateTimeToText(const QDateTime &value, const FormatSettings &fs)
{
    QString s = formatDateTime(fs.shortDateFormat, value);
    // Milliseconds count too: half a second past midnight still gets its time written.
    if (value.time() != QTime(0, 0))
        s += QLatin1Char(' ') + formatDateTime(fs.longTimeFormat, value);
    return s;
}

} // namespace korva::text
