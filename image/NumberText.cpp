/*
 * Formats integers with leading zeros and factors as short decimals; PadNumber only wraps
 * AppendPadNumber, so both pad alike.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>

namespace ostrevik
{

std::string PadNumber(std::int64_t value, int width)
{
    std::string text;
    AppendPadNumber(text, value, width);
    return text;
}

void AppendPadNumber(std::string &text, std::int64_t value, int width)
{
    // 42 at width 5 is below 100, 1000 and 10000, so three zeros precede it: 00042. A negative
    // value is huge as unsigned, so -1 gets no zeros and prints as -1.
    const auto bits = static_cast<std::uint32_t>(value);
    std::size_t zeros = 0;
    std::uint64_t power = 10;
    for (int k = 1; k < width; ++k, power *= 10) {
        if (bits < power)
            ++zeros;
    }
    text.append(zeros, '0');
    char digits[12];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::int32_t>(bits));
    text.append(digits, result.ptr);
}

std::string FactorText(float value, std::string_view decimalSeparator)
{
    char buffer[64];
    // to_chars, not printf: the text must not follow the C locale the GUI sets.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long double>(value),
                      std::chars_format::general, 15);
    // Cuts and does not round: 0.10567 becomes 0.1056.
    std::string text(buffer,
                     std::min<std::size_t>(6, static_cast<std::size_t>(result.ptr - buffer)));
    // Replaced after the cut, so a longer separator costs no digits.
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

} // namespace ostrevik
