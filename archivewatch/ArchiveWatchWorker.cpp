#include "ArchiveWatchWorker.h"

#include "KeyArchive.h"

#include <QSqlError>
#include <QTimer>

#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

ArchiveWatchWorker::ArchiveWatchWorker() : m_timer(new QTimer(this))
{
    m_timer->setInterval(kLookInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { look(); });
}

ArchiveWatchWorker::~ArchiveWatchWorker() = default;

void ArchiveWatchWorker::watch(const ArchiveAddress &address, std::optional<qint64> after)
{
    m_archive.reset();
    m_lastId = after;
    m_told.reset();
    m_address = address;
    m_nextTry = {};
    m_timer->start();
    look();
}

void ArchiveWatchWorker::stop()
{
    m_timer->stop();
    m_archive.reset();
    m_address.reset();
}

void ArchiveWatchWorker::look()
{
    if (!m_address)
        return;
    if (m_archive && !m_archive->driver()->isOpen())
        drop(u"соединение с архивом потеряно"_s);
    if (!m_archive && std::chrono::steady_clock::now() >= m_nextTry)
        connectArchive();
}

void ArchiveWatchWorker::drop(const QString &reason)
{
    m_archive.reset();
    if (m_told != false)
        emit listening(false, reason);
    m_told = false;
}

void ArchiveWatchWorker::connectArchive()
{
    m_nextTry = std::chrono::steady_clock::now() + kRetryInterval;
    try {
        m_archive = std::make_unique<KeyArchive>(*m_address);
        QSqlDriver *driver = m_archive->driver();
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString &name, QSqlDriver::NotificationSource source,
                       const QVariant &payload) { heard(name, source, payload); });
        if (!driver->subscribeToNotification(QString::fromLatin1(ArchiveChange::kChannel)))
            throw std::runtime_error(driver->lastError().text().toStdString());
        // Subscribed first, then read: a change committed in between is both heard and read,
        // and told once by its id.
        if (m_lastId)
            catchUp();
        else
            m_lastId = m_archive->lastChangeId();
    } catch (const std::exception &e) {
        drop(QString::fromUtf8(e.what()));
        return;
    }
    if (m_told != true)
        emit listening(true, QString());
    m_told = true;
}

void ArchiveWatchWorker::catchUp()
{
    for (const ArchiveChange &change : m_archive->changesAfter(*m_lastId))
        tell(change);
}

void ArchiveWatchWorker::heard(const QString &name, QSqlDriver::NotificationSource,
                               const QVariant &payload)
{
    if (name != QLatin1StringView(ArchiveChange::kChannel) || !m_archive)
        return;
    const std::optional<ArchiveChange> change = ArchiveChange::fromPayload(payload.toString());
    if (!change || change->id <= *m_lastId)
        return;
    // A change written without its announcement (by an older program, or by hand) leaves a
    // gap in the ids: the log has it.
    if (change->id > *m_lastId + 1) {
        try {
            catchUp();
        } catch (const std::exception &e) {
            // Not here: the connection is the one whose signal this is. The next connection
            // reads the log from the last change told.
            QMetaObject::invokeMethod(
                this, [this, reason = QString::fromUtf8(e.what())] { drop(reason); },
                Qt::QueuedConnection);
            return;
        }
    }
    tell(*change);
}

void ArchiveWatchWorker::tell(const ArchiveChange &change)
{
    if (m_lastId && change.id <= *m_lastId)
        return;
    m_lastId = change.id;
    emit changed(change);
}
