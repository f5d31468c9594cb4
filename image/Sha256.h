#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ostrevik
{

// The SHA-256 of bytes as lower-case hex: the name a key is archived and reported under,
// also where the program is built without Qt.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace ostrevik
