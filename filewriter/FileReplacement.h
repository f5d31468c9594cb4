#pragma once

#include <filesystem>
#include <string_view>

namespace ostrevik
{

// Saves `content` as `target` the way a careful editor does. A new file, or one with a single
// name that the user may write in a folder the user may write, is replaced all or nothing:
// the content goes to a temporary file beside it, which takes the mode, owner and group of
// the file it replaces and is renamed over it only when complete, so a failure never leaves
// a half-written or emptied image or report behind. A file that has several names, whose
// owner or group the user could not give the replacement, or whose folder the user may not
// write, is written in place (truncated, written, flushed to the disk). An existing file the
// user may not write is refused. Throws std::runtime_error "Cannot create file <target>"
// (the full path in UTF-8) on any failure.
void WriteFileReplacing(const std::filesystem::path &target, std::string_view content);

} // namespace ostrevik
