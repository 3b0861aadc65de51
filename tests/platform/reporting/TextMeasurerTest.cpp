#include "platform/reporting/TextMeasurer.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace korva::reporting;

namespace {

constexpr double kTolerance = 1e-6; // millimetres

ReportFont style(double size, bool bold, bool italic)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

const ReportFont kFonts[] = {style(7, false, false), style(7, true, false), style(8, false, true),
                             style(16, true, true)};

// What Qt's own shaping gives, scaled as the measurer scales it (to the last bit, so that
// limits exactly at a width compare alike).
double shapedWidth(const ReportFont &font, const QString &text)
{
    return QFontMetricsF(font.qfont(1000)).horizontalAdvance(text) * (font.pointSize * (25.4 / 72.0) / 1000.0);
}

// The longest start of `text` that Qt's shaping fits in `width`.
qsizetype shapedFit(const ReportFont &font, const QString &text, double width)
{
    qsizetype n = text.size();
    while (n > 0 && shapedWidth(font, text.left(n)) > width)
        --n;
    return n;
}

QString printableLatin1()
{
    QString all;
    for (char16_t c = 0x20; c <= 0xff; ++c)
        if (c < 0x7f || c >= 0xa0)
            all += QChar(c);
    return all;
}

TEST(TextMeasurerTest, EveryPairOfLatin1CharactersIsAsWideAsQtShapesIt)
{
    // Pairs catch what a context could change: ligatures (fi, fl), kerning, spacing marks.
    const QString chars = printableLatin1();
    for (const ReportFont &font : kFonts) {
        TextMeasurer m;
        const quint16 f = m.fontIndex(font);
        int differing = 0;
        for (const QChar a : chars)
            for (const QChar b : chars) {
                const QString pair = QString(a) + b;
                if (std::abs(m.width(f, pair) - shapedWidth(font, pair)) > kTolerance && ++differing < 5)
                    ADD_FAILURE() << pair.toStdString() << " bold " << font.bold << " italic " << font.italic;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST(TextMeasurerTest, TextsAreAsWideAsQtShapesThem)
{
    const QString texts[] = {
        "",
        "Relatório Analítico de Entradas (Fornecedor)",
        "-1.234.567,89",
        "(12,50)",
        "Descrição Material ½\" aço inox ÀÉÎÕÜ ç ß ÿ",
        "office fluffy ffi ffl",
        "R$ 1.000,00 € 2,00",     // the euro sign is outside Latin-1
        "cafe\u0301 na\u0303o",   // combining accents
        "Página:\t12",            // a tab
        "auto\u00admático",       // a soft hyphen
        "Nota \U0001F600 fiscal", // outside the font, and a surrogate pair
        "   espaços   \u00a0",
    };
    for (const ReportFont &font : kFonts) {
        TextMeasurer m;
        const quint16 f = m.fontIndex(font);
        for (const QString &text : texts)
            EXPECT_NEAR(m.width(f, text), shapedWidth(font, text), kTolerance) << text.toStdString();
    }
}

TEST(TextMeasurerTest, FittingLengthIsTheLongestStartThatFits)
{
    const QString texts[] = {"Parafuso sextavado 4392 aço inox", "3.1.01.158, 3.1.02.008, 4.2.05.001",
                             "R$ 1.000,00 € 2,00", "fi fl ffi"};
    for (const ReportFont &font : kFonts) {
        TextMeasurer m;
        const quint16 f = m.fontIndex(font);
        for (const QString &text : texts) {
            const double full = shapedWidth(font, text);
            // Limits below, at and between the widths of its starts, and beyond it.
            for (double width :
                 {0.0, full / 3, full / 2, shapedWidth(font, text.left(5)), full - 1e-9, full, full + 1}) {
                EXPECT_EQ(m.fittingLength(f, text, width), shapedFit(font, text, width))
                    << text.toStdString() << " in " << width;
            }
        }
    }
}

} // namespace
