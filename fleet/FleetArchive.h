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
