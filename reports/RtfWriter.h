#pragma once

#include "ReportDocument.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrevik
{

// Writes a report document as RTF: Courier New 10 pt in the Cyrillic character set, one
// paragraph per line, tabs kept on the default 720-twip interval, no tab stops. Text is
// escaped so that nothing typed into a report can add RTF control words of its own.
class RtfWriter
{
public:
    static std::string toRtf(const ReportDocument &document);
    // Replaces the file only once the whole text is written; throws std::runtime_error
    // "Cannot create file <path>" and leaves an existing file as it was on any failure.
    static void save(const ReportDocument &document, const std::filesystem::path &path);

    // One line of UTF-8 as RTF text. Malformed UTF-8 gives U+FFFD for each bad byte.
    static std::string escapeText(std::string_view utf8);
};

} // namespace ostrevik
