#include "BlockRangeReport.h"

#include "KeyImage.h"
#include "WholeNumber.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ostrevik
{

bool BlockRangeAccepted(int begin, int end, std::string_view countText)
{
    if (begin == end || begin < 0 || end <= 0 || begin > end || countText.empty())
        return false;
    const std::optional<int> count = ParseWholeNumber(countText);
    // A stored count beyond the records that fit cannot be walked past the last of them.
    return count && std::min(*count, ostrevik::kMaxRecords) > end;
}

void AppendBlockRangeBody(ReportDocument &document, int begin, int end,
                          const BlockTexts &blockTexts)
{
    const std::string rule(76, '=');
    document.appendLine(rule);
    document.appendLine(std::string(kBlockTableHeader));
    document.appendLine(rule);
    // 64 bits: the spin edits are unbounded, and an end of INT_MAX must not wrap.
    for (std::int64_t i = begin; i <= end; ++i)
        document.appendLine(ostrevik::JoinBlockLine(blockTexts(static_cast<int>(i))));
}

void WriteBlockRangeReport(ReportDocument &document, const ReportTexts &texts,
                           const std::chrono::year_month_day &date, int begin, int end,
                           const BlockTexts &blockTexts)
{
    AppendReportHead(document, texts.name, date);
    AppendBlockRangeBody(document, begin, end, blockTexts);
    AppendReportTail(document, texts.signature);
}

} // namespace ostrevik
