#pragma once

#include "LoadedKey.h"

#include <filesystem>
#include <string_view>

namespace ostrevik::dump
{

// A key file through the main window's load flow. Throws CommandError (file) with the
// program's own message when the file cannot be opened or is not a key image.
LoadedKey OpenKeyFile(const std::filesystem::path &path, std::string_view decimalSeparator);

} // namespace ostrevik::dump
