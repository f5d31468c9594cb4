#pragma once

#include <optional>
#include <string_view>

namespace ostrevik
{

// A whole number as the report window reads its block range and the summary grid's block
// count: an optional sign and decimal digits, spaces around them ignored, within 32 bits.
std::optional<int> ParseWholeNumber(std::string_view text);

} // namespace ostrevik
