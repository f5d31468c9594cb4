#pragma once

#include <filesystem>
#include <string_view>

// Writes `content` to a new file beside `target` and renames it over `target` only when it
// is complete, so a failure never leaves a half-written or emptied image or report behind. Throws
// std::runtime_error "Cannot create file <target>" (the path in UTF-8) on any failure.
void WriteFileReplacing(const std::filesystem::path &target, std::string_view content);
