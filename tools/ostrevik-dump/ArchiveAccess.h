#pragma once

#include "CommandError.h"

#include "ArchiveError.h"
#include "ArchiveHeartbeat.h"
#include "KeyArchive.h"

#include "KeyImage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ostrevik::dump
{

// The archive of a command: given with --archive, else the one the program uses. Archive
// failures become CommandError (file). Only an opening that may create makes a missing
// archive file (and its folder).
std::unique_ptr<KeyArchive>
OpenArchive(const std::optional<std::string> &address,
            ArchiveConnection::Opening opening = ArchiveConnection::Opening::ExistingOnly);

// The program's own limit on a command's archive work, while it lives: when the archive has
// said nothing for ArchiveHeartbeat::limit() (a server whose processes have stopped, which no
// time-out of the connection catches, and a call the driver cannot cancel), the command ends
// with that message and exit 1 from a thread of its own, since the command's one stays stuck.
class ArchiveWatchdog
{
public:
    // `address`: the archive named in the message.
    explicit ArchiveWatchdog(const std::optional<std::string> &address);
    ~ArchiveWatchdog();
    ArchiveWatchdog(const ArchiveWatchdog &) = delete;
    ArchiveWatchdog &operator=(const ArchiveWatchdog &) = delete;

private:
    std::shared_ptr<ArchiveHeartbeat> m_watch = std::make_shared<ArchiveHeartbeat>();
    ArchiveHeartbeat::Scope m_watched{m_watch};
    std::string m_address;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watcher;
};

// The one readout whose hash begins with the prefix; CommandError (file) for none or
// several.
ArchivedReadout FindReadout(const KeyArchive &archive, const std::string &hashPrefix);

// Runs an archive operation, turning its failure into CommandError (file).
template <typename Operation> auto ArchiveStep(Operation &&operation)
{
    try {
        return operation();
    } catch (const ArchiveError &error) {
        throw CommandError(CommandError::kFileFailure, error.what());
    }
}

} // namespace ostrevik::dump
