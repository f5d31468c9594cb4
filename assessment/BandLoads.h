#pragma once

#include "KeyImage.h"
#include "LongTermSummary.h"

#include <array>
#include <cstdint>

namespace ostrevik
{

// What the load-spectrum chart shows: per winch and load band the work cycles and the
// minutes under load, as the long-term counters of the header hold them.
struct BandLoads {
    using Bands = std::array<std::uint32_t, kBandCount>;
    std::array<Bands, 2> cycles{};  // winch 1 at [0], band 1 at [0]
    std::array<Bands, 2> minutes{}; // hours × 60 + minutes of each band's load time
};

// Reads the image only; cannot fail.
BandLoads BuildBandLoads(const KeyImage &image);

} // namespace ostrevik
