#pragma once

#include "LongTermSummary.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrevik
{

// What AssessServiceLife reads of a long-term summary, as one line of whole numbers that
// the archive keeps beside each readout, so that a fleet of cranes is assessed without
// decoding an image: the motor minutes, then per winch the band cycle counts, the total,
// the characteristic number, Kp and Km (each float as its bits, a missing one as "-"), the
// band load minutes, their total and the nominal capacity; then the nine calibration values
// of winch 1 and of winch 2, so that the fleet sees a calibration changed between readouts
// (a line kept before them reads without them). The texts of the summary are not kept; a
// line read back assesses exactly as the summary it came from.
std::string FormatLifeInputs(const LongTermSummary &summary);
// Empty for a line that is not one of FormatLifeInputs.
std::optional<LongTermSummary> ParseLifeInputs(std::string_view text);

} // namespace ostrevik
