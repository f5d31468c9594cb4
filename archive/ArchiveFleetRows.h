#pragma once

#include "ArchiveCranes.h"
#include "ArchivedFleetCrane.h"

#include <functional>
#include <optional>
#include <vector>

class ArchiveConnection;

// The fleet's rows: every crane that has a readout, with what the fleet view assesses.
class ArchiveFleetRows
{
public:
    explicit ArchiveFleetRows(const ArchiveConnection &db);

    // With its latest readout (as ArchiveCranes takes it), in the order of the cranes; one
    // query, no image read. Only the one crane when given.
    std::vector<ArchivedFleetCrane>
    fleet(const std::optional<ArchiveCranes::CraneKey> &only = std::nullopt) const;
    // The same rows one at a time as the query gives them, none kept: a fleet of a hundred
    // thousand cranes is assessed without holding them all twice.
    void fleet(const std::function<void(const ArchivedFleetCrane &)> &each,
               const std::optional<ArchiveCranes::CraneKey> &only = std::nullopt) const;

private:
    const ArchiveConnection &m_db;
};
