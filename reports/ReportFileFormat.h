#pragma once

#include <filesystem>

namespace ostrevik
{

// What a report file is written as. The recorder program wrote RTF whatever the name said;
// only a name that asks for PDF gets PDF.
enum class ReportFileFormat { Rtf, Pdf };

// Pdf for a name ending in ".pdf" in any letter case, Rtf for every other name.
ReportFileFormat ReportFileFormatOf(const std::filesystem::path &path);

} // namespace ostrevik
