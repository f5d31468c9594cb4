#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevik
{

// Zero-padded decimal text: leading zeros up to width, never cut. The value is taken
// as unsigned 32 bits for the padding and as signed 32 bits for its digits.
std::string PadNumber(std::int64_t value, int width);

// PadNumber appended to text, for texts built from several numbers without a string
// for each.
void AppendPadNumber(std::string &text, std::int64_t value, int width);

// First six characters of the general decimal text (15 significant digits, trailing
// zeros dropped), with decimalSeparator in place of the point.
std::string FactorText(float value, std::string_view decimalSeparator);

} // namespace ostrevik
