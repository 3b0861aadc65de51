#pragma once

#include "platform/reporting/ReportFont.h"

#include <QFontMetricsF>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

namespace korva::reporting {

// Widths and heights of text in millimetres, independent of any screen or printer: fonts
// are measured unhinted at a large size and scaled, so layout and drawing agree on every
// device.
//
// Kerning is off and the faces are unhinted, so a Latin-1 text is as wide as the sum of its
// characters' advances: those come from a table per font, filled as characters first occur,
// and only other texts are shaped by Qt.
class TextMeasurer {
public:
    // Index of the font in the table (added on first use).
    quint16 fontIndex(const ReportFont &font);
    const std::vector<ReportFont> &fonts() const { return m_fonts; }

    double width(quint16 font, QStringView text) const;
    double ascent(quint16 font) const;
    double lineHeight(quint16 font) const;
    // The longest start of `text` whose width does not exceed `width`.
    qsizetype fittingLength(quint16 font, QStringView text, double width) const;
    // Lines of `text` wrapped at word boundaries to `width`; line breaks in the text start new
    // lines, empty ones included.
    QStringList wrap(quint16 font, const QString &text, double width) const;

private:
    struct Measured {
        std::unique_ptr<QFontMetricsF> metrics;
        double scale; // millimetres per measured unit
        // Advances in measured units, filled as characters first occur.
        mutable std::array<double, 256> advances;
    };
    // Sum of the advances of `text` in measured units, or a negative value when some
    // character of it is not in the table.
    double tableWidth(const Measured &m, QStringView text) const;
    // Advance in measured units, or a negative value for a character whose width depends on
    // the text around it (controls, the soft hyphen) or that is outside Latin-1.
    double unitAdvance(const Measured &m, char16_t c) const;

    std::vector<ReportFont> m_fonts;
    std::vector<Measured> m_measured;
};

} // namespace korva::reporting
