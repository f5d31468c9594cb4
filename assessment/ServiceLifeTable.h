#pragma once

#include "DesignClassification.h"
#include "ServiceLife.h"
#include "SummaryTable.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik
{

// "ресурс исчерпан" and the other states of a share, as every view of the assessment
// shows them; empty without a share.
std::string LifeMarkText(const LifeFigure &figure);

// How a design was given, in words: "A5 (группа)", "C5 и Q2 (классы)",
// "E_d = 125000 (задано)"; "не задана" for none.
std::string DesignChoiceDescription(const DesignChoice &choice, DesignSubject subject);

// The inputs of an assessment: the limiter, installation and readout dates, the design.
std::vector<SummaryRow> ServiceLifeInputRows(std::uint16_t limiterId, std::uint16_t installDate,
                                             const std::chrono::year_month_day &readout,
                                             const DesignClassification &design);

// The figures of both winches, crane rows first, then the mechanism rows; the same texts
// in the window, the report and the dump. Tenths take decimalSeparator.
std::vector<SummaryRow> ServiceLifeRows(const ServiceLifeAssessment &assessment,
                                        std::string_view decimalSeparator);

// The number of crane rows at the head of ServiceLifeRows.
inline constexpr std::size_t kLifeRowsPerPart = 8;

// Year-month-day, "2024-05-14".
std::string IsoDateText(const std::chrono::year_month_day &date);

} // namespace ostrevik
