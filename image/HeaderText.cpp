/*
 * Builds each header text by appending zero-padded numbers and separators to one string; the
 * duration forms all end in the one taking hours and minutes.
 */
#include "HeaderText.h"

#include "NumberText.h"

namespace ostrevik
{

std::string InstallDateText(std::uint16_t installDate)
{
    // 2403 gives "2024-03"; the month is not checked, so 2413 gives "2024-13".
    std::string text = "20";
    AppendPadNumber(text, installDate / 100, 2);
    text += '-';
    AppendPadNumber(text, installDate % 100, 2);
    return text;
}

std::string ReadingTimeText(const KeyImage &image)
{
    std::string text;
    // The day is stored after the month, so byte 4 is taken before byte 3.
    AppendPadNumber(text, image.byteAt(4), 2);
    text += '-';
    AppendPadNumber(text, image.byteAt(3), 2);
    text += ' ';
    AppendPadNumber(text, image.byteAt(5), 2);
    text += ':';
    AppendPadNumber(text, image.byteAt(6), 2);
    return text;
}

std::string DurationText(std::uint32_t hours, std::uint32_t minutes)
{
    std::string text;
    AppendPadNumber(text, hours, 5);
    text += ':';
    AppendPadNumber(text, minutes, 2);
    return text;
}

std::string DurationText(const HoursMinutes &time)
{
    return DurationText(time.hours, time.minutes);
}

std::string MinutesAsHoursText(std::uint32_t minutes)
{
    // 125 minutes give "00002:05".
    return DurationText(minutes / 60, minutes % 60);
}

} // namespace ostrevik
