#pragma once

#include "KeyImage.h"

#include <chrono>

namespace ostrevik
{

// A readout of the crane kept from before: its bytes and the day it came in.
struct KeptReadout {
    KeyImage image;
    std::chrono::year_month_day day;
};

} // namespace ostrevik
