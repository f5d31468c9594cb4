#pragma once

#include "ImageBuilder.h"

#include "KeyImage.h"

#include <cstdint>

namespace ostrevik::testing
{

// A key of the limiter installed in April 2021, its motor hours and its second record's load
// telling one readout from the next: what the suites of the archive's changes add and watch.
inline KeyImage SmallCraneKey(std::uint16_t limiterId, std::uint16_t motorHours)
{
    ImageBuilder key;
    key.u16(7, limiterId).u16(9, 2104).hoursMinutes(51, motorHours, 0).blockCount(2);
    key.record(0, {.day = 1, .rawLoad = 1100}).record(1, {.day = 2, .rawLoad = motorHours});
    return key.image();
}

} // namespace ostrevik::testing
