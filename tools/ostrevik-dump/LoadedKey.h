#pragma once

#include "KeyImage.h"
#include "SummaryTable.h"
#include "WinchScale.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ostrevik::dump
{

// A key file after the main window's load flow: the bytes as read, the values kept for
// decoding, the summary rows and the records in recording order.
struct LoadedKey {
    KeyImage image;
    WinchScales scales;
    SummaryTable summary;
    KeyImage records; // a full ring unrolled; decode blocks from here
    std::int32_t lastBlockIndex = -1;
};

// Throws CommandError (file) with the program's own messages when the file cannot be
// opened or is not a key image.
LoadedKey LoadKey(const std::filesystem::path &path, std::string_view decimalSeparator);

} // namespace ostrevik::dump
