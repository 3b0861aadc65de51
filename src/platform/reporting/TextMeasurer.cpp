#include "platform/reporting/TextMeasurer.h"

#include <QStringList>

namespace korva::reporting {

namespace {
constexpr double kMeasureSize = 1000.0; // pixels per em of the measuring faces
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kUnknown = -1.0;
constexpr double kShaped = -2.0;

// Characters whose width Qt decides from the text around them: controls (tabs, line breaks)
// and the soft hyphen, which shows only where a line breaks.
bool isContextual(char16_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad; }
} // namespace

quint16 TextMeasurer::fontIndex(const ReportFont &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return quint16(i);
    m_fonts.push_back(font);
    Measured m{
        std::make_unique<QFontMetricsF>(font.qfont(kMeasureSize)), font.pointSize * kMmPerPoint / kMeasureSize, {}};
    m.advances.fill(kUnknown);
    m_measured.push_back(std::move(m));
    return quint16(m_fonts.size() - 1);
}

double TextMeasurer::unitAdvance(const Measured &m, char16_t c) const
{
    if (c > 0xff)
        return kShaped;
    double &a = m.advances[c];
    if (a == kUnknown)
        a = isContextual(c) ? kShaped : m.metrics->horizontalAdvance(QString(QChar(c)));
    return a;
}

double TextMeasurer::tableWidth(const Measured &m, QStringView text) const
{
    // Advances are whole 64ths of a unit (Qt's fixed point), so this sum is exact and equals
    // Qt's own for the same text.
    double sum = 0;
    for (const QChar c : text) {
        // Read from the table inline; only a character not seen yet takes the call.
        double a = c.unicode() <= 0xff ? m.advances[c.unicode()] : kShaped;
        if (a == kUnknown)
            a = unitAdvance(m, c.unicode());
        if (a < 0)
            return kShaped;
        sum += a;
    }
    return sum;
}

double TextMeasurer::width(quint16 font, QStringView text) const
{
    const Measured &m = m_measured[font];
    const double units = tableWidth(m, text);
    return (units >= 0 ? units : m.metrics->horizontalAdvance(text.toString())) * m.scale;
}

double TextMeasurer::ascent(quint16 font) const { return m_measured[font].metrics->ascent() * m_measured[font].scale; }

double TextMeasurer::lineHeight(quint16 font) const
{
    return m_measured[font].metrics->height() * m_measured[font].scale;
}

qsizetype TextMeasurer::fittingLength(quint16 font, QStringView text, double width) const
{
    const Measured &m = m_measured[font];
    if (tableWidth(m, text) >= 0) {
        double units = 0;
        for (qsizetype n = 0; n < text.size(); ++n) {
            units += m.advances[text[n].unicode()];
            if (units * m.scale > width)
                return n;
        }
        return text.size();
    }
    if (this->width(font, text) <= width)
        return text.size();
    // Binary search on the prefix length; widths grow with length.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (this->width(font, text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

QStringList TextMeasurer::wrap(quint16 font, const QString &text, double width) const
{
    QStringList out;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (this->width(font, candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                out << line;
            // A word wider than the line is broken where it no longer fits.
            QString rest = word;
            while (!rest.isEmpty() && this->width(font, rest) > width) {
                const qsizetype n = qMax<qsizetype>(1, fittingLength(font, rest, width));
                out << rest.left(n);
                rest = rest.mid(n);
            }
            line = rest;
        }
        out << line;
    }
    return out;
}

} // namespace korva::reporting
