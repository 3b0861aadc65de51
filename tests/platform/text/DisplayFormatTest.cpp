/*
 * Checks how a display format turns numbers, dates and other field values into text. A format is
 * parsed once into up to three sections, separated by semicolons, and can then be applied to many
 * values. For a number, the value is taken at 15 significant digits, a section is chosen by sign,
 * the digits are rounded half away from zero, and a result that rounds to zero is shown as zero.
 * Separators come from the FormatSettings given when formatting, so the format text itself stays
 * the same for all settings.
 */
#include "platform/text/DisplayFormat.h"
#include "platform/core/Error.h"
#include "platform/text/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace korva;
using namespace korva::text;

namespace {

struct Case {
    double value;
    const char *expected;
};

// Each table is run through one parsed format, as a layout does for a whole column.
void expectAll(const char *format, std::initializer_list<Case> cases,
               const FormatSettings &fs = FormatSettings::module())
{
    const DisplayFormat parsed = DisplayFormat::parse(QString::fromUtf8(format));
    for (const Case &c : cases) {
        EXPECT_EQ(parsed.format(c.value, fs), QString::fromUtf8(c.expected)) << format << " with " << c.value;
        // The one-shot call has to agree with the format that was parsed once and reused.
        EXPECT_EQ(formatFloat(QString::fromUtf8(format), c.value, fs), QString::fromUtf8(c.expected)) << format;
    }
}

TEST(DisplayFormatTest, AmountsOfTheReportColumns)
{
    // A negative value that rounds to zero loses its sign: -0.001 gives 0,00, while -0.005 rounds
    // away from zero to -0,01. A carry can also add a thousands mark, as 999.995 becomes 1.000,00.
    expectAll("#,0.00;-#,0.00", {
                                    {1234.5, "1.234,50"},
                                    {-1234.5, "-1.234,50"},
                                    {0, "0,00"},
                                    {-0.0, "0,00"},
                                    {-0.001, "0,00"},
                                    {0.004, "0,00"},
                                    {0.005, "0,01"},
                                    {-0.005, "-0,01"},
                                    {100, "100,00"},
                                    {1000, "1.000,00"},
                                    {999.995, "1.000,00"},
                                    {1234567.891, "1.234.567,89"},
                                    {12345678901234.5, "12.345.678.901.234,50"},
                                });
}

TEST(DisplayFormatTest, TotalsShowNegativesInParentheses)
{
    // The parentheses depend on the rounded value, not on the raw sign: -0.006 rounds to 0,01 and
    // keeps them, -0.001 rounds to zero and is shown by the first section.
    expectAll("#,0.00;(#,0.00)", {
                                     {1234.5, "1.234,50"},
                                     {-1234.5, "(1.234,50)"},
                                     {-1000000, "(1.000.000,00)"},
                                     {0, "0,00"},
                                     {-0.001, "0,00"},
                                     {-0.006, "(0,01)"},
                                 });
}

TEST(DisplayFormatTest, QuantitiesHaveThreeDecimals)
{
    expectAll("#,0.000;-#,0.000", {
                                      {1234.5678, "1.234,568"},
                                      {-2.0005, "-2,001"},
                                      {12, "12,000"},
                                      {0.0004, "0,000"},
                                      {-0.0004, "0,000"},
                                  });
}

TEST(DisplayFormatTest, CodesAreWholeNumbers)
{
    // Halves go away from zero rather than to the even digit, so 2.5 gives 3 and -2.5 gives -3.
    // Without a comma in the format, 1234 stays ungrouped.
    expectAll("0", {
                       {0, "0"},
                       {7, "7"},
                       {1234, "1234"},
                       {123456789, "123456789"},
                       {2.5, "3"},
                       {-2.5, "-3"},
                       {0.5, "1"},
                       {-0.4, "0"},
                       {1234567.4, "1234567"},
                   });
}

TEST(DisplayFormatTest, RowCountFooterKeepsItsTextAndGroupsThousands)
{
    // The comma is not printed where it stands; it only turns grouping on. With a single section
    // the minus goes before the whole result, literal text included, hence -Total:3.
    expectAll("Total:,0", {
                              {1234, "Total:1.234"},
                              {0, "Total:0"},
                              {5, "Total:5"},
                              {1234567, "Total:1.234.567"},
                              {-3, "-Total:3"},
                          });
}

TEST(DisplayFormatTest, EmptyFormatIsTheGeneralForm)
{
    EXPECT_TRUE(DisplayFormat().isGeneral());
    EXPECT_TRUE(DisplayFormat::parse(u"").isGeneral());
    for (const double v : {1234.5, -0.25, 0.0, 1.5e20, 0.1 + 0.2, 1e-7})
        EXPECT_EQ(formatFloat(u"", v), floatToText(v)) << v;
}

TEST(DisplayFormatTest, RoundsHalfAwayFromZeroOnTheFifteenDigitValue)
{
    // Rounding the binary double would give 2,67, 1,00, 0,28 and 1,23.
    expectAll("0.00", {
                          {2.675, "2,68"},
                          {1.005, "1,01"},
                          {0.285, "0,29"},
                          {0.125, "0,13"},
                          {-0.125, "-0,13"},
                          {-2.675, "-2,68"},
                          {9.995, "10,00"},
                          {1.2349999999, "1,23"},
                          {1e-20, "0,00"},
                      });
    // 1234.5675 lies on a half at three decimals once read at 15 digits, so it goes up to
    // 1234,568.
    expectAll("0.000", {{1234.5675, "1234,568"}, {1.0005, "1,001"}});
    // A carry may run through all the digits and lengthen the number: 99.5 becomes 100.
    expectAll("0", {{0.9999999, "1"}, {99.5, "100"}});
}

// What every value reads as at 15 significant digits: the C library's correctly rounded %.14E,
// checked over doubles of every size, those whose shortest text is longer than 15 digits or
// lies halfway between two 15-digit values among them, and doubles below the normal range.
TEST(DisplayFormatTest, EveryValueReadsAsItsFifteenDigitDecimal)
{
    std::vector<double> values = {1000000000000005.0,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  2.675,
                                  123456789012345678.0,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  9.999999999999995,
                                  0.30000000000000004};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(17);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread the exponents over the whole range of a double. Clearing the top bit,
        // the sign, keeps the values positive, so the expected text needs no minus.
        const uint64_t bits = random() & ~(uint64_t(1) << 63);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Some bit patterns are infinities or NaN, which have no 15-digit decimal to compare.
        if (std::isfinite(v) && v != 0)
            values.push_back(v);
        // Amounts and quantities as a report holds them: few decimals, and their neighbours.
        const double amount = double(random() % 100000000000) / 100;
        values.push_back(amount);
        // The next double above an amount has nearly the same decimal value but a longer shortest
        // text, which puts the cut to 15 digits to the test.
        values.push_back(std::nextafter(amount, 1e300));
    }
    // One digit before the point and fourteen after make 15 significant digits, the same as %.14E.
    // The three exponent zeros give the exponent a fixed minimum width.
    const DisplayFormat parsed = DisplayFormat::parse(u"0.00000000000000E+000");
    for (const double v : values) {
        // A random amount can be 0; it is left out of this comparison.
        if (v == 0)
            continue;
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.14E", v);
        // The C library writes a point here, the module's settings a comma.
        QString text = QString::fromLatin1(expected).replace(u'.', u',');
        const qsizetype e = text.indexOf(u'E');
        // The C library pads the exponent to two digits and the format above to three. Keeping the
        // text up to the sign after E and padding the rest turns E+05 into E+005.
        text = text.left(e + 2) + text.mid(e + 2).rightJustified(3, u'0');
        // Stops at the first mismatch, and hexfloat prints the exact double, which a rounded
        // decimal could hide.
        ASSERT_EQ(parsed.format(v).toStdString(), text.toStdString()) << std::hexfloat << v;
    }
}

TEST(DisplayFormatTest, PlaceholdersAndLiterals)
{
    // A # shows a digit only where the number has one, while a 0 forces it: #.## turns 0.5 into ,5
    // and 0 into empty text. A # lying between zeros acts as a 0, so 0#.#0 gives 01,50 for 1.5. A
    // second point is ignored, as in 0.0.0.
    const struct {
        // Literals among the placeholders keep their place counted from the right, and surplus
        // digits go in front of the first placeholder: 00-00 turns 123456 into 1234-56. Quoted
        // characters lose their meaning, so the quoted e+ starts no exponent and 12 gives 1 e+2. A
        // percent sign is plain text and does not multiply by 100.
        const char *format;
        double value;
        // A format without placeholders yields its text alone, yet a negative value still gets the
        // minus in front.
        const char *expected;
    } cases[] = {
        {"#.##", 123.456, "123,46"},
        {"#.##", 0.5, ",5"},
        {"#.##", 0, ""},
        {"#", 0, ""},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"0.0#", 1, "1,0"},
        {"00000", 42, "00042"},
        {"#,##0", 5, "5"},
        {"#,##0", 1234567, "1.234.567"},
        {"#,##0.00", 0.5, "0,50"},
        {"0.00", 0.05, "0,05"},
        {"#.00", 0.05, ",05"},
        {".00", 12.5, "12,50"},
        {".00", 0.5, ",50"},
        {"00-00", 1234, "12-34"},
        {"00-00", 123456, "1234-56"},
        {"00-00", 5, "00-05"},
        {"0.0.0", 1.25, "1,25"},
        {"0#.#0", 1.5, "01,50"},
        {"0,", 1234, "1.234"},
        {"R$ #,0.00", 1234.5, "R$ 1.234,50"},
        {"R$ #,0.00", -1234.5, "-R$ 1.234,50"},
        {"0%", 5, "5%"},
        {"0 'kg'", 5, "5 kg"},
        {"'#'0", 5, "#5"},
        {"\"0.00\"0", 5, "0.005"},
        {"''0", 5, "5"},
        {"Peso 0", 5, "Peso 5"},
        {"0' e+'0", 12, "1 e+2"},
        {"sem número", 5, "sem número"},
        {"sem número", -5, "-sem número"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " with " << c.value;
}

TEST(DisplayFormatTest, SectionsBySignAndRoundedZero)
{
    // A negative section supplies its own sign marks, so no minus is added: -5 gives (5,00). Only
    // when it is empty does the first section take over, with a minus. The zero section also takes
    // values that round to zero, such as 0.001 at two decimals; without one, the first section
    // shows them.
    const struct {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"0.00;(0.00);'zero'", 5, "5,00"},
        {"0.00;(0.00);'zero'", -5, "(5,00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;(0.00);'zero'", -0.0, "zero"},
        // An empty negative or zero section falls back to the first one.
        {"0.00;;'zero'", -5, "-5,00"},
        {"0.00;;'zero'", 0, "zero"},
        {"0.00;(0.00);", 0, "0,00"},
        {"0.00;(0.00);", -5, "(5,00)"},
        // A negative value is rounded by the negative section's own decimals.
        {"0;(0.00)", -0.3, "(0,30)"},
        {"0;(0.00)", -0.001, "0"},
        {"0;'negativo'", -5, "negativo"},
        {"\"a;b\"0;(0)", 5, "a;b5"},
        {"\"a;b\"0;(0)", -5, "(5)"},
        {"'x''y'0", 5, "xy5"},
        // An empty first section is the general form.
        {";(0)", 1.5, "1,5"},
        {";(0)", -5, "(5)"},
        {";", -1.5, "-1,5"},
        {";(0)", 0, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " with " << c.value;
}

TEST(DisplayFormatTest, ScientificNotation)
{
    // E+ writes the exponent's sign in both directions, E- only when it is negative. Exponent
    // padding stops at four digits, however many zeros the format has. Rounding can raise the
    // exponent: 999900 is 9.999E5, which at two decimals becomes 1,00E+6. Several integer
    // placeholders are all filled, so ##0.0E+0 shows 1 as 100,0E-2.
    const struct {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"0.00E+00", 1234.5, "1,23E+03"},   {"0.00E+00", 0.000123, "1,23E-04"}, {"0.00E-00", 1234.5, "1,23E03"},
        {"0.00E-00", 0.000123, "1,23E-04"}, {"0.00E+00", 0, "0,00E+00"},        {"0.00E+00", -1234.5, "-1,23E+03"},
        {"0.###e+0", 1.5e20, "1,5e+20"},    {"0.00E+0", 999900, "1,00E+6"},     {"0.00E+00000000", 1, "1,00E+0000"},
        {"0E+0;(0E+0)", -1234, "(1E+3)"},   {"0.00E+00", 1e300, "1,00E+300"},   {"##0.0E+0", 1, "100,0E-2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " with " << c.value;
}

TEST(DisplayFormatTest, ValuesOutsideTheFixedRangeTakeTheGeneralForm)
{
    // From 1E18 upwards in magnitude the sections are bypassed, as they are for NaN and
    // infinities. That is why -1e18 reads -1E18 with a minus instead of the parentheses this
    // format has for negatives.
    const DisplayFormat totals = DisplayFormat::parse(u"#,0.00;(#,0.00)");
    EXPECT_EQ(totals.format(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(totals.format(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(totals.format(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(totals.format(1.5e20), "1,5E20");
    EXPECT_EQ(totals.format(-1e18), "-1E18");
    EXPECT_EQ(totals.format(std::numeric_limits<double>::max()), floatToText(std::numeric_limits<double>::max()));
    // Below 1E18 the digits past the fifteenth are zeros.
    EXPECT_EQ(formatFloat(u"#,0", 123456789012345678.0), "123.456.789.012.346.000");
    // The smallest positive double still counts as in range and simply rounds to zero.
    EXPECT_EQ(formatFloat(u"0.00", std::numeric_limits<double>::denorm_min()), "0,00");
}

TEST(DisplayFormatTest, SeparatorsComeFromTheSettings)
{
    // The comma and point inside a format are marks for grouping and decimals, not the characters
    // printed. The same format text therefore gives 1,234,567.50 under these settings.
    FormatSettings english;
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    expectAll("#,0.00;(#,0.00)", {{1234567.5, "1,234,567.50"}, {-0.5, "(0.50)"}}, english);

    FormatSettings noThousands;
    // A null character as thousands separator switches grouping off, even though the format asks
    // for it.
    noThousands.thousandSeparator = QChar();
    expectAll("#,0.00", {{1234567.5, "1234567,50"}}, noThousands);
}

TEST(DisplayFormatTest, MalformedFormatsAreRefused)
{
    // Two faults are covered: a quote left open and more than three sections. A trailing semicolon
    // counts, so "0;0;0;" has an empty fourth section. In the last entry the quoted semicolon
    // splits nothing, and the other three still make four sections.
    for (const char *format : {"0.00'", "\"abc", "0;(0)'", "0;0;0;0", "0;0;0;", "'a;b';'c';'d';0"}) {
        try {
            DisplayFormat::parse(QString::fromUtf8(format));
            // Reached only if parse did not throw. The try block stands in place of EXPECT_THROW
            // because the message is examined too.
            ADD_FAILURE() << format << " was accepted";
        } catch (const ConversionError &e) {
            // The message has to quote the refused format, so that the faulty one can be found.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(format))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(formatFloat(u"0.00'", 1), ConversionError);
    // Quoted marks and semicolons inside quotes are no fault.
    EXPECT_NO_THROW(DisplayFormat::parse(u"'it''s';\"a;b;c;d\";0"));
}

TEST(DisplayFormatTest, FieldValuesAreShownByTheirType)
{
    // The value's type decides how the format is read: dates take it as a date pattern, numbers as
    // a numeric one.
    const QDateTime morning = dateTime(QDate(2024, 3, 15), QTime(10, 30));
    const QDateTime midnight = dateTime(QDate(2024, 3, 15));
    const DisplayFormat date = DisplayFormat::parse(u"dd/mm/yyyy");
    const DisplayFormat stamp = DisplayFormat::parse(u"dd/mm/yyyy hh:nn");
    const DisplayFormat amount = DisplayFormat::parse(u"#,0.00;-#,0.00");
    // A default-constructed format is the general form for dates as well as numbers; it leaves out
    // a midnight time.
    const DisplayFormat general;

    EXPECT_EQ(date.formatValue(morning), "15/03/2024");
    EXPECT_EQ(stamp.formatValue(morning), "15/03/2024 10:30");
    EXPECT_EQ(date.formatValue(QDate(2024, 3, 15)), "15/03/2024");
    EXPECT_EQ(general.formatValue(midnight), "15/03/2024");
    EXPECT_EQ(general.formatValue(morning), "15/03/2024 10:30:00");

    EXPECT_EQ(amount.formatValue(1234.5), "1.234,50");
    EXPECT_EQ(amount.formatValue(qlonglong(-1234)), "-1.234,00");
    EXPECT_EQ(amount.formatValue(7), "7,00");
    EXPECT_EQ(general.formatValue(1234.5), "1234,5");
    // All 19 digits must survive, so a 64-bit integer in the general form must not be cut to the
    // 15 digits used for doubles.
    EXPECT_EQ(general.formatValue(qlonglong(1234567890123456789)), "1234567890123456789");

    // A null value gives empty text, not a formatted zero.
    EXPECT_EQ(amount.formatValue(QVariant()), "");
    // Text passes through unchanged, even under a numeric format.
    EXPECT_EQ(amount.formatValue(QStringLiteral("Fornecedor")), "Fornecedor");
}

} // namespace
