#pragma once

#include "ReportDocument.h"

#include <optional>
#include <string_view>

namespace ostrevik
{

// Reads back a report RtfWriter wrote: its lines, their bold and keep-with-next marks and the
// key of its metadata. Nothing else is RTF it knows: a file RtfWriter would not have written
// gives no document.
class RtfReader
{
public:
    static std::optional<ReportDocument> read(std::string_view rtf);
};

} // namespace ostrevik
