#pragma once

#include "KeyImage.h"

#include "CommandArguments.h"
#include "ReportDocument.h"
#include "ReportFrame.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrevik::dump
{

// The options both report commands share, as their usage text shows them. A build without
// Qt writes RTF only.
#ifdef OSTREVIK_DUMP_QT
inline constexpr std::string_view kReportOptions =
    "--out X.rtf|X.pdf [--name TEXT] [--signature TEXT] [--archive ADDRESS]";
#else
inline constexpr std::string_view kReportOptions = "--out X.rtf [--name TEXT] [--signature TEXT]";
#endif

// --name and --signature, the report window's presets where they are not given.
ReportTexts ReportTextsOf(const CommandArguments &args);

// --out: required, a report goes to a file. Taken before the key is read, so that a
// wrong command line is told as such; that is also where a build without Qt refuses a
// ".pdf" name rather than write RTF under it.
std::filesystem::path ReportOutputPath(const CommandArguments &args);

// PDF for a name ending in ".pdf", RTF for any other, as the report window saves, naming in
// its metadata the key, the report's number and its blocks; with --archive also the position
// of the key's "add" in the archive's audit log.
void SaveReport(ReportDocument document, const CommandArguments &args, const KeyImage &key,
                ReportKey named, const std::filesystem::path &out);

} // namespace ostrevik::dump
