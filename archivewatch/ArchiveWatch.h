#pragma once

#include "ArchiveAddress.h"
#include "ArchiveChange.h"

#include <QObject>

#include <chrono>
#include <optional>

class ArchiveWatchWorker;
class QThread;

// Hears every change of a PostgreSQL archive as it commits, whoever made it, and hands each
// to the thread that made the watch (the windows') as changed(); nothing of it runs on that
// thread but the signal. A SQLite archive has no announcements: there is nothing to watch.
// A connection lost is opened again, and the changes announced meanwhile are read from the
// audit log and told as if heard.
class ArchiveWatch : public QObject
{
    Q_OBJECT
public:
    // At its end the watch waits this long for its thread; a thread still connecting then is
    // left to end on its own.
    static constexpr std::chrono::milliseconds kExitLimit{1000};

    explicit ArchiveWatch(QObject *parent = nullptr);
    ~ArchiveWatch() override;

    static bool canWatch(const ArchiveAddress &address)
    {
        return address.engine() == ArchiveAddress::Engine::PostgreSQL;
    }
    // Watches this archive from now on, or nothing when it cannot be watched: the changes
    // after the audit entry `after` when given (those already in the log are read first),
    // else those made once the watch has connected.
    void watch(const ArchiveAddress &address, std::optional<qint64> after = std::nullopt);
    // The archive watched, if any.
    const std::optional<ArchiveAddress> &address() const { return m_address; }
    // Whether the listening connection is open now.
    bool isListening() const { return m_listening; }

signals:
    void changed(const ArchiveChange &change);
    // The listening connection opened, or was lost (with the reason).
    void listeningChanged(bool on, const QString &reason);

private:
    QThread *m_thread;
    ArchiveWatchWorker *m_worker;
    std::optional<ArchiveAddress> m_address;
    bool m_listening = false;
};
