#pragma once

#include <cstdint>
#include <optional>

namespace ostrevik
{

// The Windows-1251 byte of a code point, which RTF files of Cyrillic text carry as \'hh;
// none for a character the code page lacks.
std::optional<std::uint8_t> Cp1251Byte(char32_t c);

// The code point of a Windows-1251 byte; 0 for the unassigned 0x98.
char32_t Cp1251CodePoint(std::uint8_t b);

} // namespace ostrevik
