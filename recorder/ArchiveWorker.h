#pragma once

#include "ArchiveAddress.h"
#include "ArchiveHeartbeat.h"
#include "KeyArchive.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// The one thread that speaks to the archive. Its connection is made, used and closed on that
// thread only, as Qt SQL requires; the jobs wait in the thread's event queue and run in turn,
// so a silent server or a locked file holds up the archive's work, never the windows. Each job
// runs under the worker's watch, which another thread reads to tell a silent archive.
class ArchiveWorker : public QObject
{
    Q_OBJECT
public:
    // What a job hands back, run on the thread that asked for it.
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery(ArchiveWorker &)>;
    using Failure = std::function<Delivery(const QString &message)>;
    // Where the worker's archive is; none: the local archive.
    using Address = std::function<ArchiveAddress()>;

    // Once `abandoned` is set (from any thread), the jobs still waiting are dropped.
    explicit ArchiveWorker(std::shared_ptr<const std::atomic<bool>> abandoned, Address address = {})
        : m_abandoned(std::move(abandoned)), m_address(std::move(address))
    {
    }

    // The archive in use, opened at the first need; throws ArchiveError.
    KeyArchive &archive();
    // The local archive: the archive itself on the local archive's own thread, a connection of
    // its own beside the office on the office's, following the local address in force.
    KeyArchive &local();
    // Uses this archive from now on.
    void use(std::unique_ptr<KeyArchive> archive);
    // Runs the job; a failure (an ArchiveError, or any other) drops the connection, so that the
    // next job opens the archive afresh (a server that restarted, a file that was locked), and
    // hands back the failure instead. A job after the worker was abandoned is skipped.
    void perform(const Job &job, const Failure &failed);
    void close();

    // How long the job running now has waited for the archive.
    const ArchiveHeartbeat &watch() const { return *m_watch; }
    // From a job: hands the delivery to the worker running it, as its answer is handed.
    static void tell(const Delivery &delivery);

signals:
    void answered(const ArchiveWorker::Delivery &delivery);

private:
    std::unique_ptr<KeyArchive> m_archive;
    std::unique_ptr<KeyArchive> m_local;
    std::shared_ptr<const std::atomic<bool>> m_abandoned;
    Address m_address;
    std::shared_ptr<ArchiveHeartbeat> m_watch = std::make_shared<ArchiveHeartbeat>();
};
