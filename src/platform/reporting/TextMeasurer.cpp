#include "platform/reporting/TextMeasurer.h"

#include <QStringList>

namespace korva::reporting {

namespace {
constexpr double kMeasureSize = 1000.0; // pixels per em of the measuring faces
constexpr double kMmPerPoint = 25.4 / 72.0;
} // namespace

quint16 TextMeasurer::fontIndex(const ReportFont &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return quint16(i);
    m_fonts.push_back(font);
    m_measured.push_back({std::make_unique<QFontMetricsF>(font.qfont(kMeasureSize)),
                          font.pointSize * kMmPerPoint / kMeasureSize});
    return quint16(m_fonts.size() - 1);
}

double TextMeasurer::width(quint16 font, QStringView text) const
{
    const Measured &m = m_measured[font];
    return m.metrics->horizontalAdvance(text.toString()) * m.scale;
}

double TextMeasurer::ascent(quint16 font) const { return m_measured[font].metrics->ascent() * m_measured[font].scale; }

double TextMeasurer::lineHeight(quint16 font) const { return m_measured[font].metrics->height() * m_measured[font].scale; }

qsizetype TextMeasurer::fittingLength(quint16 font, QStringView text, double width) const
{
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
