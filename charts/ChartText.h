#pragma once

#include <QString>

#include <cstdint>

// Numbers as the chart labels and hints show them, by the rule of the summary grid and of
// "Ресурс": plain digits without grouping, the locale's decimal separator.
QString WholeNumberText(std::int64_t value);
QString DecimalText(double value, int decimals);

// Minutes as hours and minutes: "1021 ч 17 мин".
QString HoursMinutesText(std::uint32_t minutes);
