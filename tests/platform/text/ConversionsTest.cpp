/*
 * Pins how text becomes integers and floats, and how floats and dates become text, through literal
 * inputs and exact results. The try functions answer an empty optional for text they refuse, where
 * parseInteger throws ConversionError. The float and date expectations hold the module's decimal
 * comma and day-first date order.
 */
#include "platform/text/Conversions.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::text;

namespace {

TEST(ConversionsTest, IntegerRule)
{
    // Leading blanks are accepted and trailing ones refused. Hex digits fill a 32-bit pattern, so
    // $FFFFFFFF reads as -1, while decimal 2147483648 is one past the maximum and is refused.
    const struct {
        const char *text;
        std::optional<qint32> expected;
    } cases[] = {
        {"3", 3},
        {"  3", 3},
        {"-17", -17},
        {"+8", 8},
        {"$1F", 31},
        {"0x10", 16},
        {"0X1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", {}},
        {"3 ", {}},
        {"", {}},
        {" ", {}},
        {"abc", {}},
        {"1,5", {}},
        {"$", {}},
        {"0x", {}},
        {"$100000000", {}},
        {"- 3", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tryParseInteger(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_THROW(parseInteger(u"3 "), ConversionError);
}

TEST(ConversionsTest, FloatRuleUsesTheModulesDecimalComma)
{
    // Unlike the integer rule, blanks on both sides are accepted. A point is refused even as a
    // thousands mark, as in 1.000,5.
    const struct {
        const char *text;
        std::optional<double> expected;
    } cases[] = {
        {"1,5", 1.5}, {" -2,25 ", -2.25}, {"10", 10.0}, {",5", 0.5}, {"1E3", 1000.0}, {"1,5e-2", 0.015},
        {"1.5", {}},  {"1.000,5", {}},    {"", {}},     {"e5", {}},  {"1E", {}},      {"abc", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tryParseFloat(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ConversionsTest, FloatToTextIsTheGeneralForm)
{
    EXPECT_EQ(floatToText(1234.5), "1234,5");
    EXPECT_EQ(floatToText(-0.25), "-0,25");
    EXPECT_EQ(floatToText(10), "10");
    // The binary sum is slightly above 0.3; the general form drops that tail.
    EXPECT_EQ(floatToText(0.1 + 0.2), "0,3");
    EXPECT_EQ(floatToText(1.5e20), "1,5E20");
    EXPECT_EQ(floatToText(1e-7), "1E-7");
}

TEST(ConversionsTest, DateFormats)
{
    const QDateTime dt(QDate(2026, 1, 5), QTime(7, 8, 9));
    EXPECT_EQ(formatDateTime(u"dd/mm/yyyy", dt), "05/01/2026");
    EXPECT_EQ(formatDateTime(u"dd/mm/yyyy hh:nn", dt), "05/01/2026 07:08");
    EXPECT_EQ(formatDateTime(u"d/m/yy h:n:s", dt), "5/1/26 7:8:9");
    EXPECT_EQ(formatDateTime(u"'Dia' dd", dt), "Dia 05");
    // A time of exactly midnight is left out of the text.
    EXPECT_EQ(dateTimeToText(QDateTime(QDate(2026, 1, 5), QTime(0, 0))), "05/01/2026");
    EXPECT_EQ(dateTimeToText(dt), "05/01/2026 07:08:09");
}

} // namespace
