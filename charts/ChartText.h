#pragma once

#include <QString>

#include <cstdint>

// Numbers as the chart labels and hints show them: Russian digit grouping.
QString GroupedNumber(std::int64_t value);

// Minutes as hours and minutes: "1 021 ч 17 мин".
QString HoursMinutesText(std::uint32_t minutes);
