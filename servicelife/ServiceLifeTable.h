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
// The pairs of classes a design value stands for, "C6/Q1, C5/Q2"; "задано" for a typed
// value, empty for none.
std::string DesignCellsText(const DesignChoice &choice, DesignSubject subject);

// The inputs of an assessment: the limiter, installation and readout dates (with where
// the readout date came from, when told), the day the rates count from, the crane's
// capacity, the design, the duty before the limiter, and the calendar rule.
std::vector<SummaryRow> ServiceLifeInputRows(std::uint16_t limiterId, std::uint16_t installDate,
                                             const std::chrono::year_month_day &readout,
                                             std::string_view readoutOrigin,
                                             const DesignClassification &design,
                                             std::string_view decimalSeparator);

// The kind of crane in words: "башенный кран", ...; "не задан".
std::string CraneKindText(CraneKind kind);
// The due day of the special assessment by the calendar and how near it is, or why there
// is none.
std::string CalendarText(const CalendarDue &calendar);

// The figures: the crane rows first, then the mechanism rows of both winches; the same
// texts in the window, the report and the dump. Tenths take decimalSeparator. A crane row
// of the structure as a whole has its value under winch 1 and none under winch 2.
std::vector<SummaryRow> ServiceLifeRows(const ServiceLifeAssessment &assessment,
                                        std::string_view decimalSeparator);

// The number of crane rows at the head of ServiceLifeRows, and of mechanism rows after.
inline constexpr std::size_t kLifeCraneRows = 15;
inline constexpr std::size_t kLifeMechanismRows = 11;
// Whether crane row `row` holds a figure of each winch rather than one of the structure.
bool IsWinchCraneRow(std::size_t row);

// Year-month-day, "2024-05-14".
std::string IsoDateText(const std::chrono::year_month_day &date);

} // namespace ostrevik
