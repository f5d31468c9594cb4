#include "ArchiveRecorder.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveSettings.h"

#include <QSemaphore>
#include <QThread>

#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// The archive's threads last as long as the process, each taken again by the next recorder
// once it is idle. A thread that ends runs the destructors of its thread_local objects, and the
// MinGW-w64 runtime runs them after it has freed their storage: the destructor of Qt's stack
// for regular expressions, registered on a thread that matched one (as Qt's file engine does
// on Windows for a path through a reparse point), then frees a pointer read from freed memory,
// and the fault inside winpthread's thread-exit callback leaves the process hung at its exit.
// A thread the process ends at its exit runs none of them.
struct IdleThreads {
    std::mutex mutex;
    std::vector<QThread *> threads;
};

IdleThreads &Idle()
{
    // Never destroyed: the threads outlive the program's statics.
    static auto *idle = new IdleThreads;
    return *idle;
}

QThread *TakeThread()
{
    IdleThreads &idle = Idle();
    {
        const std::lock_guard lock(idle.mutex);
        if (!idle.threads.empty()) {
            QThread *thread = idle.threads.back();
            idle.threads.pop_back();
            return thread;
        }
    }
    auto *thread = new QThread;
    thread->setObjectName(u"Key archive"_s);
    thread->start();
    return thread;
}

void GiveBack(QThread *thread)
{
    IdleThreads &idle = Idle();
    const std::lock_guard lock(idle.mutex);
    idle.threads.push_back(thread);
}

} // namespace

ArchiveRecorder::ArchiveRecorder(MessageService &messages, ArchiveWorker::Address address,
                                 QObject *parent)
    : QObject(parent), m_messages(messages), m_thread(TakeThread()),
      m_abandoned(std::make_shared<std::atomic<bool>>(false)),
      m_worker(new ArchiveWorker(m_abandoned, std::move(address)))
{
    m_worker->moveToThread(m_thread);
    connect(
        m_worker, &ArchiveWorker::answered, this,
        [](const ArchiveWorker::Delivery &delivery) { delivery(); }, Qt::QueuedConnection);
}

ArchiveRecorder::~ArchiveRecorder()
{
    disconnect(m_worker, nullptr, this, nullptr);
    // The readouts still on their way are stored when the archive answers in time; the
    // connection closes on its own thread after them, and the thread waits for the next
    // recorder.
    const auto closed = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, thread = m_thread, closed] {
            worker->close();
            worker->deleteLater();
            GiveBack(thread);
            closed->release();
        },
        Qt::QueuedConnection);
    // A server that does not answer: the jobs behind the stuck one are dropped, and the
    // thread is idle again once its call has come back.
    if (!closed->tryAcquire(1, static_cast<int>(kExitLimit.count())))
        *m_abandoned = true;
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
            worker->perform(
                [&](ArchiveWorker &w) -> ArchiveWorker::Delivery {
                    return [this, receiver, delivery = job(w)] {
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
    run(
        this, [image, origin, source](KeyArchive &archive) { archive.add(image, origin, source); },
        [this] { emit kept(); },
        [this, image, origin, source](const QString &message) {
            ShowMessage(m_messages, (origin == ReadoutOrigin::Device
                                         ? u"Считанный ключ не сохранён в архиве ключей: %1"_s
                                         : u"Открытый файл не сохранён в архиве ключей: %1"_s)
                                        .arg(message));
            emit notKept(image, origin, source);
        });
}

void ArchiveRecorder::report(const QString &message) const
{
    ShowMessage(m_messages, message);
}

void ArchiveRecorder::craneName(const ostrevik::KeyImage &image, QObject *context,
                                std::function<void(const QString &)> done)
{
    run(
        context,
        [id = image.LimiterId(), installed = image.InstallDate()](KeyArchive &archive) {
            const std::optional<CraneDetails> details = archive.craneDetails(id, installed);
            return details ? details->name : QString();
        },
        [done = std::move(done)](const QString &name) {
            if (!name.isEmpty())
                done(name);
        },
        [](const QString &) {});
}

void ArchiveRecorder::useAddress(const QString &text, QObject *context, std::function<void()> done,
                                 std::function<void(const QString &)> failed)
{
    post(
        context,
        [text, done = std::move(done)](ArchiveWorker &worker) {
            auto opened = std::make_unique<KeyArchive>(ArchiveAddress::parse(text));
            ArchiveSettings::saveAddress(text);
            worker.use(std::move(opened));
            return ArchiveWorker::Delivery(done);
        },
        std::move(failed));
}
