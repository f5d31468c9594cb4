#include "ReportFileFormat.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ostrevik
{

ReportFileFormat ReportFileFormatOf(const std::filesystem::path &path)
{
    // Byte-wise on the UTF-8 form: the suffix in question is plain ASCII.
    const std::u8string name = path.filename().u8string();
    const std::u8string_view suffix = u8".pdf";
    // The length test guards the iterator arithmetic for names shorter than four bytes. Only the
    // name's byte is lowered, as the suffix is already in lower case.
    const bool pdf =
        name.size() >= suffix.size() &&
        std::equal(
            suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
            [](char8_t a, char8_t b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return pdf ? ReportFileFormat::Pdf : ReportFileFormat::Rtf;
}

} // namespace ostrevik
