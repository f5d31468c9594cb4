#pragma once

#include "ArchiveAddress.h"
#include "ArchiveChange.h"

#include <QObject>
#include <QSqlDriver>

#include <chrono>
#include <memory>
#include <optional>

class KeyArchive;
class QTimer;

// The listening end of an ArchiveWatch, on the watch's own thread: its connection lives and
// dies there. The driver tells of a dropped connection by nothing but isOpen() turning false
// while the event loop runs, and a new connection hears nothing of what was announced
// meanwhile: a timer looks at the connection, opens it again, subscribes again and reads the
// audit log after the last change heard, so that each change is told once and none is lost.
class ArchiveWatchWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLookInterval{250};
    static constexpr std::chrono::milliseconds kRetryInterval{1000};

    ArchiveWatchWorker();
    ~ArchiveWatchWorker() override;

    // Listens to this archive from now on: the changes after the audit entry `after`, when
    // given, else those after the log's end as the first connection finds it.
    void watch(const ArchiveAddress &address, std::optional<qint64> after);
    void stop();

signals:
    void changed(const ArchiveChange &change);
    // Listening, or not with the reason; each told once as it comes.
    void listening(bool on, const QString &reason);

private:
    void look();
    void connectArchive();
    void drop(const QString &reason);
    void heard(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);
    void catchUp();
    void tell(const ArchiveChange &change);

    QTimer *m_timer;
    std::optional<ArchiveAddress> m_address;
    std::unique_ptr<KeyArchive> m_archive;
    // The last change told; none before the first connection, which starts from the log's end.
    std::optional<qint64> m_lastId;
    std::chrono::steady_clock::time_point m_nextTry{};
    std::optional<bool> m_told;
};
