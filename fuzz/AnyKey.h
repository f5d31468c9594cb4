#pragma once

#include "LoadedKey.h"

#include <cstdint>
#include <span>

namespace ostrevik
{

// The load flow over whatever bytes a fuzzer gives. Bytes the check refuses are decoded all
// the same, through the same functions: no decoder may rely on the check to keep it in
// bounds.
ostrevik::LoadedKey LoadAnyBytes(std::span<const std::uint8_t> bytes);

} // namespace ostrevik
