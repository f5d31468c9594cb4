#pragma once

#include "ArchiveQueue.h"
#include "ArchiveWorker.h"
#include "ArchivedReadout.h"
#include "KeyArchive.h"
#include "MessageService.h"

#include "KeyImage.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <type_traits>

// Keeps every key that was read and every file that was opened in the archive in use. An
// archive that cannot be reached never stops the read or the open: the work goes to the
// archive's own thread at once, and when that fails one message says the readout was not
// archived and why (an archive silent beyond the program's own limit included); the next
// readout tries again. Every other use of the archive in the program goes through the same
// queue.
class ArchiveRecorder : public QObject
{
    Q_OBJECT
public:
    // At exit the jobs still waiting get this long; what is not done by then is dropped.
    static constexpr std::chrono::milliseconds kExitLimit = ArchiveQueue::kExitLimit;

    // With `address`, the recorder of another archive than the local one (the office's).
    explicit ArchiveRecorder(MessageService &messages, ArchiveWorker::Address address = {},
                             QObject *parent = nullptr);
    ~ArchiveRecorder() override;

    void keep(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source);

    // Hands `done` the name the archive keeps for the crane of this key, unless `context` has
    // gone by then; nothing comes when it has none or the archive cannot be reached (a report
    // is never held up by the archive).
    void craneName(const ostrevik::KeyImage &image, QObject *context,
                   std::function<void(const QString &)> done);

    // Hands `done` the position of the readout's "add" in the archive's audit log, for the
    // reports' metadata, on the same terms: nothing comes when the archive has none for it or
    // cannot be reached.
    void addPosition(const ostrevik::KeyImage &image, QObject *context,
                     std::function<void(long long)> done);

    // Runs `job` with the archive on the archive's thread (and the local archive beside it when
    // the job takes two); `done` gets its result, or
    // `failed` the message of the ArchiveError it threw, on this thread, unless `context`
    // has gone by then.
    template <typename Job, typename Done, typename Failed>
    void run(QObject *context, Job job, Done done, Failed failed);
    // What a job calls for news before its end: each delivery runs on this thread unless
    // `context` has gone. It needs neither the recorder nor `context` to be there still.
    std::function<void(ArchiveWorker::Delivery)> messenger(QObject *context) const;

    // Tells the user of a change the archive could not keep, as a readout not kept is told.
    void report(const QString &message) const;

    // The jobs asked for on this thread whose answer has not been handed over yet.
    int pending() const { return m_queue.pending(); }

    // Saves the address for the next runs and uses it from now on (empty: the user's own
    // file), then `done`; an archive that cannot be opened keeps the one in use and goes to
    // `failed`.
    void useAddress(const QString &text, QObject *context, std::function<void()> done,
                    std::function<void(const QString &)> failed);

signals:
    // A readout went into the archive.
    void kept();
    // A crane's design or texts were changed in the archive by this program.
    void edited();
    // A readout the archive could not keep, after the user was told.
    void notKept(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source);

private:
    template <typename Job> static decltype(auto) call(Job &job, ArchiveWorker &worker)
    {
        if constexpr (std::is_invocable_v<Job &, KeyArchive &>)
            return job(worker.archive());
        else
            return job(worker.archive(), worker.local());
    }
    void post(QObject *context, ArchiveWorker::Job job,
              std::function<void(const QString &)> failed);

    MessageService &m_messages;
    ArchiveQueue m_queue;
};

template <typename Job, typename Done, typename Failed>
void ArchiveRecorder::run(QObject *context, Job job, Done done, Failed failed)
{
    post(
        context,
        [job = std::move(job), done = std::move(done)](ArchiveWorker &worker) mutable {
            if constexpr (std::is_void_v<decltype(call(job, worker))>) {
                call(job, worker);
                return ArchiveWorker::Delivery(done);
            } else {
                return ArchiveWorker::Delivery(
                    [done, result = call(job, worker)] { done(result); });
            }
        },
        std::move(failed));
}
