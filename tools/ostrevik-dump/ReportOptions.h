#pragma once

#include "CommandArguments.h"
#include "ReportFrame.h"

#include <filesystem>

namespace ostrevik::dump
{

// The options both report commands share, as their usage text shows them.
inline constexpr std::string_view kReportOptions = "--out X.rtf [--name TEXT] [--signature TEXT]";

// --name and --signature, the report window's presets where they are not given.
ReportTexts ReportTextsOf(const CommandArguments &args);

// --out: required, a report goes to a file. Taken before the key is read, so that a
// wrong command line is told as such.
std::filesystem::path ReportOutputPath(const CommandArguments &args);

} // namespace ostrevik::dump
