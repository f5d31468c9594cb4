#pragma once

#include "DesignStore.h"
#include "SessionDesignStore.h"

#include <QObject>
#include <QString>

#include <map>
#include <set>
#include <utility>

class ArchiveRecorder;

// The designs kept with their crane in the key archive, so that they are entered once per
// crane and found again at its next readout. While the archive cannot be reached they stay
// for this run of the program, as without the archive; the archive's own message about the
// readout has already said why. The archive answers on its own thread: a load gives what
// this run knows at once, and the archive's design, or a readout kept before, follows
// through arrived().
class ArchiveDesignStore : public ostrevik::DesignStore
{
public:
    explicit ArchiveDesignStore(ArchiveRecorder &recorder);

    std::optional<std::string> load(const ostrevik::CraneIdentity &crane) override;
    void save(const ostrevik::CraneIdentity &crane, const std::string &design) override;
    std::string placeName() const override;
    // The crane's design (or, with `readouts`, its readouts) changed in the archive, here or
    // in another program: what this run knows of it is asked again, and a window showing the
    // crane hears of what is new as of an answer.
    void craneChanged(const ostrevik::CraneIdentity &crane, bool readouts);
    // The archive keeps a readout once, by its SHA-256, with the day it first came in.
    std::optional<std::chrono::year_month_day> firstKept(const ostrevik::KeyImage &image) override;
    std::optional<ostrevik::KeptReadout> earlierReadout(const ostrevik::CraneIdentity &crane,
                                                        std::uint32_t motorMinutes) override;

private:
    ArchiveRecorder &m_recorder;
    ostrevik::SessionDesignStore m_session;
    bool m_inArchive = false; // whether the last load or save reached the archive
    // What a load gave while the archive was asked, with the place it named: an answer
    // that changes neither is not told. An edit in between drops the answer.
    struct Asked {
        std::optional<std::string> given;
        std::string place;
    };
    std::map<ostrevik::CraneIdentity, Asked> m_asked;
    // Back from the archive and told: the next load takes them from this run's copy.
    std::set<ostrevik::CraneIdentity> m_answered;
    // What the archive told of readouts kept before, until the next readout goes in, and what
    // it is still asked: an answer that finds something is told, and the next question takes
    // it from here. Nothing found is asked again, so that a readout kept since is found.
    std::map<QString, std::chrono::year_month_day> m_keptDays;
    std::set<QString> m_askedDays;
    std::map<std::pair<ostrevik::CraneIdentity, std::uint32_t>, ostrevik::KeptReadout> m_earlier;
    std::set<std::pair<ostrevik::CraneIdentity, std::uint32_t>> m_askedEarlier;
    // The answers of the archive reach only a store that is still there.
    QObject m_context;
};
