#pragma once

#include "ReportDocument.h"
#include "ReportFrame.h"

#include "DecodedBlock.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace ostrevik
{

inline constexpr std::string_view kRefusedRangeMessage = "Неверные параметры !";
inline constexpr std::string_view kBlockTableHeader =
    "Блок  Дата  Время     Л   %   Период    Датчик  Упр   Блкр  Контр.вх  Реле";

// Exactly 0 <= begin < end < count; countText is the block count of the summary grid,
// bounded to the 5452 records a key holds. A range of one block is never taken. A count
// text that is not a whole number refuses.
bool BlockRangeAccepted(int begin, int end, std::string_view countText);

// The ten display texts of block `index`, as the block grid shows them; may throw, which
// ends the report at that block with the lines written so far.
using BlockTexts = std::function<std::array<std::string, ostrevik::kBlockRows>(int index)>;

// The rule, the column header, the rule, then one line per block from begin to end.
void AppendBlockRangeBody(ReportDocument &document, int begin, int end,
                          const BlockTexts &blockTexts);

// Head, body and tail of a range already accepted.
void WriteBlockRangeReport(ReportDocument &document, const ReportTexts &texts,
                           const std::chrono::year_month_day &date, int begin, int end,
                           const BlockTexts &blockTexts);

} // namespace ostrevik
