/*
 * Cuts fields off the front of a byte span; every read advances one shared position, which stops
 * at the end.
 */
#include "FuzzInput.h"

#include <algorithm>

namespace ostrevik
{

std::uint8_t FuzzInput::byte()
{
    return empty() ? 0 : m_data[m_position++];
}

std::uint16_t FuzzInput::u16()
{
    const std::uint8_t low = byte();
    // Low byte first: 34 12 gives 0x1234, and a lone last 34 gives 0x0034.
    return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::span<const std::uint8_t> FuzzInput::bytes(std::size_t count)
{
    const std::span<const std::uint8_t> field =
        m_data.subspan(m_position, std::min(count, m_data.size() - m_position));
    m_position += field.size();
    return field;
}

std::string FuzzInput::text(std::size_t count)
{
    const std::span<const std::uint8_t> field = bytes(count);
    return {field.begin(), field.end()};
}

} // namespace ostrevik
