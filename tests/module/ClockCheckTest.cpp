/*
 * Checks how far the server clock may lie from the local one before ClockCheck reports a
 * difference.
 */
#include "module/ClockCheck.h"

#include "platform/text/Conversions.h"

#include <gtest/gtest.h>

namespace korva::module {
namespace {

TEST(ClockCheckTest, ThreeHoursEitherWayPassAndOneSecondMoreDoesNot)
{
    const QDateTime local = text::dateTime(QDate(2026, 3, 15), QTime(10, 20, 30));
    // The limit itself still passes in both directions, and one millisecond more fails. The
    // 24-hour case has the same time of day on another date, so a comparison of times alone would
    // miss it.
    const struct {
        qint64 serverAheadMs;
        bool differs;
    } cases[] = {
        {0, false},
        {ClockCheck::kToleranceMs, false},
        {-ClockCheck::kToleranceMs, false},
        {ClockCheck::kToleranceMs + 1000, true},
        {-ClockCheck::kToleranceMs - 1000, true},
        {ClockCheck::kToleranceMs + 1, true},
        {24LL * 3600 * 1000, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockCheck::differsTooMuch(local.addMSecs(c.serverAheadMs), local), c.differs) << c.serverAheadMs;
    // Across midnight the days count as well as the time of day.
    const QDateTime lateNight = text::dateTime(QDate(2026, 3, 15), QTime(23, 0));
    // From 23:00 to 02:00 of the next day is exactly three hours and passes; one second later does
    // not.
    EXPECT_FALSE(ClockCheck::differsTooMuch(text::dateTime(QDate(2026, 3, 16), QTime(2, 0)), lateNight));
    EXPECT_TRUE(ClockCheck::differsTooMuch(text::dateTime(QDate(2026, 3, 16), QTime(2, 0, 1)), lateNight));
}

} // namespace
} // namespace korva::module
