/*
 * Checks the text forms of the header's dates and running times. Numbers are padded to a minimum
 * width and printed without a range check, so a damaged header still yields readable text instead
 * of an error.
 */
#include "HeaderText.h"

#include "ImageBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

using namespace ostrevik;
using ostrevik::testing::ImageBuilder;

namespace
{

TEST(HeaderText, InstallDateIsTwentyYearDashMonth)
{
    // The last two decimal digits are the month and the rest follows the prefix 20: 312 splits
    // into 3 and 12, 65535 into 655 and 35.
    const std::pair<std::uint16_t, std::string> cases[] = {
        {312, "2003-12"},
        {2401, "2024-01"},
        {0, "2000-00"},
        {9999, "2099-99"},
        // The stored number is not checked: a value past 9999 shows all its digits.
        {65535, "20655-35"}};
    for (const auto &[stored, text] : cases)
        EXPECT_EQ(InstallDateText(stored), text) << stored;
}

TEST(HeaderText, ReadingTimeIsDayMonthHourMinuteFromBytesThreeToSix)
{
    ImageBuilder b;
    // The month is stored before the day, at bytes 3 and 4, but the text puts the day first.
    b.u8(3, 7).u8(4, 24).u8(5, 9).u8(6, 5);
    EXPECT_EQ(ReadingTimeText(b), "24-07 09:05");
    b.u8(3, 255).u8(4, 0).u8(5, 100).u8(6, 60);
    EXPECT_EQ(ReadingTimeText(b), "00-255 100:60");
}

TEST(HeaderText, DurationsKeepTheStoredMinutesButCarryCountedOnes)
{
    // Stored minutes are printed as they are, so 75 does not become an extra hour.
    EXPECT_EQ(DurationText(HoursMinutes{4321, 17}), "04321:17");
    EXPECT_EQ(DurationText(HoursMinutes{65535, 75}), "65535:75");
    EXPECT_EQ(DurationText(123456, 5), "123456:05");
    // A plain minute count is divided by 60, so 900 becomes 15:00. The last case needs an hour
    // value beyond 16 bits.
    const std::pair<std::uint32_t, std::string> minutes[] = {{0, "00000:00"},
                                                             {59, "00000:59"},
                                                             {60, "00001:00"},
                                                             {900, "00015:00"},
                                                             {65535u * 60 + 59, "65535:59"},
                                                             {65536u * 60, "65536:00"}};
    for (const auto &[count, text] : minutes)
        EXPECT_EQ(MinutesAsHoursText(count), text) << count;
}

} // namespace
