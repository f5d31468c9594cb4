#pragma once

#include "KeyImage.h"

#include <array>
#include <cstdint>

namespace ostrevik
{

// What the viewer keeps of a winch's calibration after a load.
struct WinchScale {
    std::uint32_t ZeroPoint = 0;
    std::uint32_t ReevingRatio = 0;
    float PercentUnit = 0.0f;
};

using WinchScales = std::array<WinchScale, 2>; // winch 1 at [0]

// Never fails; a zero among the values shows only when a block of that winch is decoded.
WinchScales DeriveWinchScales(const KeyImage &image);

} // namespace ostrevik
