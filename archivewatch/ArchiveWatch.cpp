#include "ArchiveWatch.h"

#include "ArchiveWatchWorker.h"

#include <QThread>

using namespace Qt::StringLiterals;

ArchiveWatch::ArchiveWatch(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new ArchiveWatchWorker)
{
    qRegisterMetaType<ArchiveChange>();
    m_thread->setObjectName(u"Archive watch"_s);
    m_worker->moveToThread(m_thread);
    // The connection closes on the thread that made it, as the thread ends.
    connect(
        m_thread, &QThread::finished, m_worker, [worker = m_worker] { delete worker; },
        Qt::DirectConnection);
    connect(m_worker, &ArchiveWatchWorker::changed, this, &ArchiveWatch::changed,
            Qt::QueuedConnection);
    connect(
        m_worker, &ArchiveWatchWorker::listening, this,
        [this](bool on, const QString &reason) {
            m_listening = on;
            emit listeningChanged(on, reason);
        },
        Qt::QueuedConnection);
    m_thread->start();
}

ArchiveWatch::~ArchiveWatch()
{
    disconnect(m_worker, nullptr, this, nullptr);
    m_thread->quit();
    // A server that does not answer holds the thread in its connection's opening: the program
    // ends without waiting for it, and the thread ends on its own once the opening gives up.
    if (m_thread->wait(static_cast<int>(kExitLimit.count())))
        delete m_thread;
    else
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void ArchiveWatch::watch(const ArchiveAddress &address, std::optional<qint64> after)
{
    const bool watched = canWatch(address);
    m_address = watched ? std::optional(address) : std::nullopt;
    m_listening = false;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, address, watched, after] {
            if (watched)
                worker->watch(address, after);
            else
                worker->stop();
        },
        Qt::QueuedConnection);
}
