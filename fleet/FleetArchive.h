#pragma once

#include "FleetAssessment.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FleetTable;
class KeyArchive;
class QString;

// Each crane of the archive that has a readout, in the order of the cranes, assessed on
// `asOf` when given, else on its readout date, from the columns kept beside each readout (no
// image is read); each row is handed over as it is made, none kept.
void ForEachFleetRow(const KeyArchive &archive,
                     const std::optional<std::chrono::year_month_day> &asOf,
                     const std::function<void(const ostrevik::FleetRow &)> &each);

// The row of the one crane, as ForEachFleetRow makes it; none when it is not there or has no
// readout.
std::optional<ostrevik::FleetRow>
FleetCraneRow(const KeyArchive &archive, std::uint16_t limiterId, std::uint16_t installDate,
              const std::optional<std::chrono::year_month_day> &asOf);

// The whole fleet's table as "Ресурс парка" shows it, its columns' places made: the archive
// read on this thread while its cranes are assessed and their rows made by batches of `batch`
// cranes on others.
std::shared_ptr<FleetTable> ReadFleetTable(const KeyArchive &archive,
                                           const QString &decimalSeparator,
                                           std::size_t batch = 1024);
