#include "ArchiveQueue.h"

#include <QSemaphore>
#include <QThread>

#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// The archive's threads last as long as the process, each taken again by the next queue once
// it is idle. A thread that ends runs the destructors of its thread_local objects, and the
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

// How often a silent archive is looked for while jobs wait: a small part of the limit.
constexpr std::chrono::milliseconds kWatchInterval{250};

} // namespace

ArchiveQueue::ArchiveQueue(ArchiveWorker::Address address, QObject *parent)
    : QObject(parent), m_address(std::move(address))
{
    m_watchTimer.setInterval(kWatchInterval);
    connect(&m_watchTimer, &QTimer::timeout, this, &ArchiveQueue::watch);
    startWorker();
}

ArchiveQueue::~ArchiveQueue()
{
    // The jobs still on their way are done when the archive answers in time; the connection
    // closes on its own thread after them, and the thread waits for the next queue.
    const auto closed = std::make_shared<QSemaphore>();
    releaseWorker(closed);
    // A server that does not answer: the jobs behind the stuck one are dropped, and the
    // thread is idle again once its call has come back.
    if (!closed->tryAcquire(1, static_cast<int>(kExitLimit.count())))
        *m_abandoned = true;
}

void ArchiveQueue::startWorker()
{
    m_thread = TakeThread();
    m_abandoned = std::make_shared<std::atomic<bool>>(false);
    m_worker = new ArchiveWorker(m_abandoned, m_address);
    m_worker->moveToThread(m_thread);
    connect(
        m_worker, &ArchiveWorker::answered, this,
        [this, generation = ++m_generation](const ArchiveWorker::Delivery &delivery) {
            if (generation == m_generation)
                delivery();
        },
        Qt::QueuedConnection);
}

void ArchiveQueue::releaseWorker(const std::shared_ptr<QSemaphore> &closed)
{
    disconnect(m_worker, nullptr, this, nullptr);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, thread = m_thread, closed] {
            worker->close();
            worker->deleteLater();
            GiveBack(thread);
            if (closed)
                closed->release();
        },
        Qt::QueuedConnection);
}

void ArchiveQueue::post(ArchiveWorker::Job job, ArchiveWorker::Failure failed)
{
    m_waiting.push_back({std::move(job), std::move(failed)});
    send(m_waiting.back());
    m_watchTimer.start();
}

void ArchiveQueue::send(const Waiting &waiting)
{
    // Each answer is of the oldest job waiting: the worker runs them in turn. Its deliveries
    // run only through this queue's connection, so `this` is there when they do.
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, waiting] {
            worker->perform(
                [&](ArchiveWorker &w) -> ArchiveWorker::Delivery {
                    return [this, delivery = waiting.job(w)] {
                        answered();
                        delivery();
                    };
                },
                [&](const QString &message) -> ArchiveWorker::Delivery {
                    return [this, delivery = waiting.failed(message)] {
                        answered();
                        delivery();
                    };
                });
        },
        Qt::QueuedConnection);
}

void ArchiveQueue::answered()
{
    m_waiting.pop_front();
    if (m_waiting.empty())
        m_watchTimer.stop();
}

void ArchiveQueue::watch()
{
    if (m_waiting.empty() || !m_worker->watch().isOverdue())
        return;
    const Waiting stuck = std::move(m_waiting.front());
    answered();
    *m_abandoned = true;
    releaseWorker();
    startWorker();
    for (const Waiting &waiting : m_waiting)
        send(waiting);
    stuck.failed(ArchiveHeartbeat::silenceText())();
}
