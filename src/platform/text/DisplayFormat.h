#pragma once

#include "platform/text/FormatSettings.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

namespace korva::text {

// A number display format of the classic picture form, parsed once and applied to many values.
//
// Up to three sections separated by ";": positive; negative; zero. A negative value takes the
// second section and then gets no "-" of its own; without a second section (or with an empty
// one) it takes the first, with a "-" in front of the whole text ("-Total:3"). The zero
// section is used when the value rounded to the chosen section's decimals is zero; without it
// (or when empty) the first section is, and such a value is never written with a "-" (no
// "-0,00"). An empty first section or an empty format means the general form (floatToText).
//
// In a section: "0" a digit always written, "#" a digit written when significant, the first "."
// the decimal separator, "," anywhere asks for thousands separators, "E+"/"E-" (or "e+"/"e-")
// scientific notation with as many exponent digits as "0"s follow (at most 4), text between
// double or single quotes is literal, every other character is written as it stands.
//
// Values are taken at 15 significant digits and rounded half away from zero on those decimal
// digits, so 2.675 with "0.00" gives "2,68". Values of 1E18 or more in a fixed (not scientific)
// section, NaN and infinities are written in the general form.
class DisplayFormat {
public:
    // The general form.
    DisplayFormat() = default;

    // Throws ConversionError for a quote that is never closed or more than three sections.
    static DisplayFormat parse(QStringView format);

    QString format(double value, const FormatSettings &fs = FormatSettings::module()) const;

    // A field value by its type: null as "", dates and date-times by formatDateTime (the format
    // read as a date format; when empty, dateTimeToText), numbers by format(), anything else
    // as its own text.
    QString formatValue(const QVariant &value, const FormatSettings &fs = FormatSettings::module()) const;

    const QString &text() const { return m_text; }
    bool isGeneral() const { return m_sections.empty(); }

private:
    struct Item {
        enum class Kind : quint8 { Digit, Text, Exponent };
        Kind kind = Kind::Digit;
        bool plusSign = false; // Exponent: "E+" also signs positive exponents
        qsizetype begin = 0;   // Text: slice of m_text; Exponent: the "E" as written
        qsizetype length = 0;  // Text: slice length; Exponent: minimum exponent digits
    };

    struct Section {
        std::vector<Item> items;
        qsizetype digitCount = 0;       // "0" and "#" placeholders
        qsizetype decimalIndex = 0;     // placeholders before the decimal point
        qsizetype minIntegerDigits = 0; // from the first "0" up to the decimal point
        qsizetype minDecimals = 0;      // from the decimal point up to the last "0"
        bool thousands = false;
        bool scientific = false;
        bool empty = true;
    };

    struct Digits;

    Section parseSection(qsizetype begin, qsizetype end) const;
    static void roundFor(const Section &section, Digits &digits);
    void write(const Section &section, const Digits &digits, const FormatSettings &fs, QString &out) const;
    bool hasSection(std::size_t index) const { return index < m_sections.size() && !m_sections[index].empty; }

    QString m_text;
    std::vector<Section> m_sections; // none for the general form
};

// One-off use: parse and format in one call.
QString formatFloat(QStringView format, double value, const FormatSettings &fs = FormatSettings::module());

} // namespace korva::text
