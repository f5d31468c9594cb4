/*
 * Runs the archive's work on a thread of its own and brings the outcome back to the recorder's
 * thread. A job is queued to the worker and returns a delivery, a closure that the worker's
 * answered signal carries back to be run here. Each delivery first checks that the object it was
 * meant for still exists. Jobs run in the order they were posted, and the destructor queues the
 * closing of the connection behind them.
 */
#include "ArchiveRecorder.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveSettings.h"

#include <QThread>

using namespace Qt::StringLiterals;

// Neither the thread nor the worker gets a parent: an object with a parent cannot be moved to
// another thread, and both may have to outlive the recorder.
ArchiveRecorder::ArchiveRecorder(MessageService &messages, QObject *parent)
    : QObject(parent), m_messages(messages), m_thread(new QThread), m_worker(new ArchiveWorker)
{
    m_thread->setObjectName(u"Key archive"_s);
    m_worker->moveToThread(m_thread);
    // With the recorder as context and a queued connection, deliveries run on its thread, though
    // the signal is emitted on the worker's.
    connect(
        m_worker, &ArchiveWorker::answered, this,
        [](const ArchiveWorker::Delivery &delivery) { delivery(); }, Qt::QueuedConnection);
    m_thread->start();
}

ArchiveRecorder::~ArchiveRecorder()
{
    // The closing job captures this local pointer and not the recorder, which may be gone by the
    // time the job runs.
    QThread *thread = m_thread;
    ArchiveWorker *worker = m_worker;
    // From here on no delivery runs, so none can touch a recorder that is being destroyed.
    disconnect(worker, nullptr, this, nullptr);
    // The readouts still on their way are stored when the archive answers in time; the
    // connection closes on its own thread after them.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // Once the wait succeeds the thread has ended, so nothing else uses the worker and both can be
    // deleted directly.
    if (thread->wait(static_cast<unsigned long>(kExitLimit.count()))) {
        delete worker;
        delete thread;
        return;
    }
    // A server that does not answer: the jobs behind the stuck one are dropped, and the
    // thread is left alone until its call comes back, at exit too; a running thread that is
    // destroyed takes the program down with it.
    worker->abandon();
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void ArchiveRecorder::post(QObject *context, ArchiveWorker::Job job,
                           std::function<void(const QString &)> failed)
{
    ++m_pending;
    // Answers reach only a recorder that is still there: the connection goes with it.
    const QPointer<QObject> receiver(context);
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, receiver, job = std::move(job), failed = std::move(failed)] {
            // The job and the failure handler are captured by reference, which holds only while
            // perform() runs; what the deliveries need later they capture by value.
            worker->perform(
                [&](ArchiveWorker &w) -> ArchiveWorker::Delivery {
                    // The job itself runs here, on the worker's thread, as the capture is made;
                    // only the closure it returns travels back.
                    return [this, receiver, delivery = job(w)] {
                        // Counted down even when the receiver is gone, or the count would never
                        // return to zero.
                        --m_pending;
                        if (receiver)
                            delivery();
                    };
                },
                [&](const QString &message) -> ArchiveWorker::Delivery {
                    return [this, receiver, failed, message] {
                        --m_pending;
                        if (receiver)
                            failed(message);
                    };
                });
        },
        Qt::QueuedConnection);
}

std::function<void(ArchiveWorker::Delivery)> ArchiveRecorder::messenger(QObject *context) const
{
    // Lets a job send messages while it still runs. They take the same way back as the answers but
    // leave the pending count alone, since they do not end the job.
    return [worker = m_worker,
            receiver = QPointer<QObject>(context)](const ArchiveWorker::Delivery &delivery) {
        emit worker->answered([receiver, delivery] {
            if (receiver)
                delivery();
        });
    };
}

void ArchiveRecorder::keep(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                           const QString &source)
{
    // The image is captured by value because the job runs after this call has returned. What add()
    // returns is not looked at, so kept() is emitted for a readout the archive already had as
    // well.
    run(
        this, [image, origin, source](KeyArchive &archive) { archive.add(image, origin, source); },
        [this] { emit kept(); },
        [this, origin](const QString &message) {
            ShowMessage(m_messages, (origin == ReadoutOrigin::Device
                                         ? u"Считанный ключ не сохранён в архиве ключей: %1"_s
                                         : u"Открытый файл не сохранён в архиве ключей: %1"_s)
                                        .arg(message));
        });
}

void ArchiveRecorder::craneName(const ostrevik::KeyImage &image, QObject *context,
                                std::function<void(const QString &)> done)
{
    run(
        context,
        [id = image.LimiterId(), installed = image.InstallDate()](KeyArchive &archive) {
            const std::optional<CraneDetails> details = archive.craneDetails(id, installed);
            // A crane without details and one without a name both give an empty text, and then
            // `done` is not called. A failure is passed over silently too.
            return details ? details->name : QString();
        },
        [done = std::move(done)](const QString &name) {
            if (!name.isEmpty())
                done(name);
        },
        [](const QString &) {});
}

QString ArchiveRecorder::addressText() const
{
    // An address in the environment goes before the saved one, even after useAddress() has saved
    // another.
    return addressFromEnvironment() ? ArchiveSettings::environmentAddress()
                                    : ArchiveSettings::savedAddress();
}

bool ArchiveRecorder::addressFromEnvironment() const
{
    // An address of spaces alone counts as not given.
    return !ArchiveSettings::environmentAddress().trimmed().isEmpty();
}

void ArchiveRecorder::useAddress(const QString &text, QObject *context, std::function<void()> done,
                                 std::function<void(const QString &)> failed)
{
    post(
        context,
        [text, done = std::move(done)](ArchiveWorker &worker) {
            // The order matters: if the address cannot be parsed or the constructor throws,
            // nothing has been saved and the worker keeps the archive it had.
            auto opened = std::make_unique<KeyArchive>(ArchiveAddress::parse(text));
            ArchiveSettings::saveAddress(text);
            worker.use(std::move(opened));
            return ArchiveWorker::Delivery(done);
        },
        std::move(failed));
}
