#pragma once

#include "CraneAssessment.h"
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
    // The latest readout of the crane with fewer motor minutes, when the archive holds its
    // inputs: the one "Ресурс" takes the rate since the earlier readout from.
    std::optional<EarlierReadout> earlier;
};

// The crane's row: what "Ресурс" shows for its latest readout.
struct FleetRow : CraneAssessment {
    FleetCrane crane;
};

// The crane's row, assessed on `asOf` when given, else on its readout date, as "Ресурс"
// assesses that readout: with the design line read as it reads it and the earlier readout.
FleetRow AssessFleetCrane(const FleetCrane &crane,
                          const std::optional<std::chrono::year_month_day> &asOf);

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
    kFleetNotes,
    kFleetColumnCount
};
const std::vector<std::string> &FleetColumnTitles();
std::vector<std::string> FleetRowTexts(const FleetRow &row, std::string_view decimalSeparator);

} // namespace ostrevik
