#pragma once

#include "DesignClassification.h"
#include "LongTermSummary.h"
#include "ServiceLife.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik
{

// A crane as the fleet view takes it from the archive: its latest readout's inputs of the
// assessment and the design kept with it.
struct FleetCrane {
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    std::string name;
    std::string site;
    std::string hash; // of the latest readout
    // The day the readout came in: the readout date the window "Ресурс" takes for a key
    // loaded that day.
    std::chrono::year_month_day readoutDate{};
    std::optional<LongTermSummary> summary; // none when the archive holds no inputs for it
    std::optional<std::string> design;      // the stored line, as kept
};

enum class FleetState { Within, Warning, Exhausted, NoDesign, LittleData };

struct FleetRow {
    FleetCrane crane;
    ServiceLifeAssessment assessment;
    std::optional<std::int64_t> craneShareTenths;
    // The larger share of the two winches' hoist mechanisms.
    std::optional<std::int64_t> mechanismShareTenths;
    LifeMark mechanismMark = LifeMark::Normal;
    // The earliest month a share reaches 100 % at its rate.
    std::optional<std::chrono::year_month> forecast;
    std::optional<std::chrono::year_month_day> calendarDue;
    FleetState state = FleetState::LittleData;
};

// The crane's row, assessed on `asOf` when given, else on its readout date.
FleetRow AssessFleetCrane(const FleetCrane &crane,
                          const std::optional<std::chrono::year_month_day> &asOf);

// "в пределах ресурса", "внимание", "ресурс исчерпан", "нет проекта", "мало данных".
std::string FleetStateText(FleetState state);
// The mark whose colour a state takes; none for a state without a share to colour.
std::optional<LifeMark> FleetStateMark(FleetState state);

// The column titles, and a row's texts under them; the window, its CSV file and the
// dump tool show the same.
enum FleetColumn {
    kFleetLimiter,
    kFleetInstalled,
    kFleetName,
    kFleetSite,
    kFleetReadout,
    kFleetCraneShare,
    kFleetMechanismShare,
    kFleetForecast,
    kFleetCalendarDue,
    kFleetState,
    kFleetColumnCount
};
const std::vector<std::string> &FleetColumnTitles();
std::vector<std::string> FleetRowTexts(const FleetRow &row, std::string_view decimalSeparator);

} // namespace ostrevik
