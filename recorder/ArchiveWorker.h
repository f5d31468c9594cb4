#pragma once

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
    // Opens the archive at the first need; none: the archive in use (ArchiveSettings).
    using Opener = std::function<std::unique_ptr<KeyArchive>()>;

    // Once `abandoned` is set (from any thread), the jobs still waiting are dropped.
    explicit ArchiveWorker(std::shared_ptr<const std::atomic<bool>> abandoned, Opener open = {})
        : m_abandoned(std::move(abandoned)), m_open(std::move(open))
    {
    }

    // The archive in use, opened at the first need; throws ArchiveError.
    KeyArchive &archive();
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
    std::shared_ptr<const std::atomic<bool>> m_abandoned;
    Opener m_open;
    std::shared_ptr<ArchiveHeartbeat> m_watch = std::make_shared<ArchiveHeartbeat>();
};
