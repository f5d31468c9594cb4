#pragma once

#include "DutyClassification.h"
#include "LongTermSummary.h"

#include <array>
#include <string>

namespace ostrevik
{

inline constexpr int kSummaryRows = 28;

struct SummaryRow {
    std::string label;
    std::string winch1;
    std::string winch2; // empty where the row has no winch-2 value
};

using SummaryTable = std::array<SummaryRow, kSummaryRows>;

// The rows of the main window's summary grid, in grid order.
SummaryTable BuildSummaryTable(const LongTermSummary &summary,
                               const std::array<DutyClassification, 2> &duty);

// Whole load flow for a checked image: summary, classification, rows.
SummaryTable BuildSummaryTable(const KeyImage &image, std::string_view decimalSeparator);

} // namespace ostrevik
