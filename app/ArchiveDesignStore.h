#pragma once

#include "DesignStore.h"
#include "SessionDesignStore.h"

#include <QObject>

#include <map>
#include <set>

class ArchiveRecorder;

// The designs kept with their crane in the key archive, so that they are entered once per
// crane and found again at its next readout. While the archive cannot be reached they stay
// for this run of the program, as without the archive; the archive's own message about the
// readout has already said why. The archive answers on its own thread: a load gives what
// this run knows at once, and the archive's design follows through arrived().
class ArchiveDesignStore : public DesignStore
{
public:
    explicit ArchiveDesignStore(ArchiveRecorder &recorder) : m_recorder(recorder) {}

    std::optional<std::string> load(const CraneIdentity &crane) override;
    void save(const CraneIdentity &crane, const std::string &design) override;
    std::string placeName() const override;

private:
    ArchiveRecorder &m_recorder;
    SessionDesignStore m_session;
    bool m_inArchive = false; // whether the last load or save reached the archive
    // What a load gave while the archive was asked, with the place it named: an answer
    // that changes neither is not told. An edit in between drops the answer.
    struct Asked {
        std::optional<std::string> given;
        std::string place;
    };
    std::map<CraneIdentity, Asked> m_asked;
    // Back from the archive and told: the next load takes them from this run's copy.
    std::set<CraneIdentity> m_answered;
    // The answers of the archive reach only a store that is still there.
    QObject m_context;
};
