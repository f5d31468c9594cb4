#pragma once

#include "DesignStore.h"
#include "SessionDesignStore.h"

class ArchiveRecorder;

// The designs kept with their crane in the key archive, so that they are entered once per
// crane and found again at its next readout. While the archive cannot be reached they stay
// for this run of the program, as without the archive; the archive's own message about the
// readout has already said why.
class ArchiveDesignStore : public DesignStore
{
public:
    explicit ArchiveDesignStore(ArchiveRecorder &recorder) : m_recorder(recorder) {}

    std::optional<std::string> load(const CraneIdentity &crane) override;
    void save(const CraneIdentity &crane, const std::string &design) override;
    std::string placeName() const override;
    // The archive keeps a readout once, by its SHA-256, with the day it first came in.
    std::optional<std::chrono::year_month_day> firstKept(const ostrevik::KeyImage &image) override;
    std::optional<KeptReadout> earlierReadout(const CraneIdentity &crane,
                                              std::uint32_t motorMinutes) override;

private:
    ArchiveRecorder &m_recorder;
    SessionDesignStore m_session;
    bool m_inArchive = false; // whether the last load or save reached the archive
};
