#pragma once

#include "FleetAssessment.h"

#include <vector>

class KeyArchive;

// The cranes of the archive as the fleet view assesses them, from the columns kept beside
// each readout; no image is read.
std::vector<ostrevik::FleetCrane> FleetCranes(const KeyArchive &archive);

// The rows of those cranes, assessed on `asOf` when given, else each on its readout date.
std::vector<ostrevik::FleetRow> FleetRows(const KeyArchive &archive,
                                          const std::optional<std::chrono::year_month_day> &asOf);

// The row of the one crane, as FleetRows makes it; none when it is not there or has no readout.
std::optional<ostrevik::FleetRow>
FleetCraneRow(const KeyArchive &archive, std::uint16_t limiterId, std::uint16_t installDate,
              const std::optional<std::chrono::year_month_day> &asOf);
