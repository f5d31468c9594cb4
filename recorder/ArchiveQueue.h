#pragma once

#include "ArchiveWorker.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

class QSemaphore;
class QThread;

// The jobs of one archive thread, run in turn by its worker, and the program's own time limit
// on them: a job whose archive has said nothing for ArchiveHeartbeat::limit() fails with that
// message, its thread is given up (left to end its call on its own; nothing it answers then is
// taken), and a fresh worker on another thread, with a connection of its own, takes the jobs
// behind it. Every answer comes on the queue's own thread.
class ArchiveQueue : public QObject
{
    Q_OBJECT
public:
    // At exit the jobs still waiting get this long; what is not done by then is dropped.
    static constexpr std::chrono::milliseconds kExitLimit{2000};

    explicit ArchiveQueue(ArchiveWorker::Address address = {}, QObject *parent = nullptr);
    ~ArchiveQueue() override;

    // Runs the job on the archive's thread; its delivery, or the failure's, comes here.
    void post(ArchiveWorker::Job job, ArchiveWorker::Failure failed);
    // The jobs whose answer has not been handed over yet.
    int pending() const { return static_cast<int>(m_waiting.size()); }

private:
    struct Waiting {
        ArchiveWorker::Job job;
        ArchiveWorker::Failure failed;
    };

    void startWorker();
    // Lets the worker go: it closes its connection and hands its thread back once it is free;
    // `closed` is released then.
    void releaseWorker(const std::shared_ptr<QSemaphore> &closed = {});
    void send(const Waiting &waiting);
    void answered();
    void watch();

    ArchiveWorker::Address m_address;
    QThread *m_thread = nullptr;
    ArchiveWorker *m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_abandoned;
    // The answers of a worker given up are no longer taken.
    int m_generation = 0;
    std::deque<Waiting> m_waiting;
    QTimer m_watchTimer;
};
