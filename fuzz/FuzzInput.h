#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ostrevik
{

// A fuzzer's input taken front to back in fields. A field beyond the end reads as zeros or
// as empty, so that every input, however short, means something.
class FuzzInput
{
public:
    explicit FuzzInput(std::span<const std::uint8_t> data) : m_data(data) {}

    bool empty() const { return m_position == m_data.size(); }
    std::uint8_t byte();
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    // Up to `count` bytes, fewer at the end.
    std::span<const std::uint8_t> bytes(std::size_t count);
    // A text of `count` bytes or what is left, taken as it stands (not necessarily UTF-8).
    std::string text(std::size_t count);
    // Everything not yet taken.
    std::span<const std::uint8_t> rest() { return bytes(m_data.size()); }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

} // namespace ostrevik
