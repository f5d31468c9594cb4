#pragma once

#include "KeyImage.h"

#include <cstdint>
#include <string>

namespace ostrevik
{

// The texts of the key's header fields as the summary grid shows them; the reports, the
// archive and the tools show the same.

// "20YY-MM" from the stored YYMM number.
std::string InstallDateText(std::uint16_t installDate);

// "DD-MM hh:mm" from header bytes 3 to 6.
std::string ReadingTimeText(const KeyImage &image);

// "HHHHH:MM": hours padded to five digits, minutes to two, each as given (a stored minutes
// byte above 59 is shown as it stands).
std::string DurationText(std::uint32_t hours, std::uint32_t minutes);
std::string DurationText(const HoursMinutes &time);

// The same text of a number of minutes: motor hours and load times counted in minutes.
std::string MinutesAsHoursText(std::uint32_t minutes);

} // namespace ostrevik
