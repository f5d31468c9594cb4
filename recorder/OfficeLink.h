#pragma once

#include "ArchiveRecorder.h"
#include "MessageService.h"
#include "OfficeDelivery.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The link of this computer's archive to the office's. What waits in the local archive is
// delivered on the office's own thread, with a connection of its own to the local file, so that
// a silent office never holds up the keeping of the next readout: at the start, after each
// readout kept, on demand, and while the office cannot be reached again and again, the pauses
// growing to kRetryLimit. The user is told once per run that readouts wait, and why; a readout
// the local archive could not keep goes to the office directly. Without an office it does
// nothing, and the windows show the local archive as before.
class OfficeLink : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kRetryLimit{30000};

    enum class Reach { Unknown, Reachable, Unreachable };
    struct State {
        bool office = false;
        Reach reach = Reach::Unknown;
        // Since when, and why, while the office cannot be reached.
        QDateTime since;
        QString reason;
        // Readouts and edits still waiting in the local archive.
        int waiting = 0;
    };

    OfficeLink(ArchiveRecorder &local, MessageService &messages, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    // The windows show the office while one is set and not known to be away.
    bool showsOffice() const;
    // The office's own thread: its jobs get the office archive, and the local beside it.
    ArchiveRecorder &office() { return *m_office; }
    // The thread of the archive the windows show.
    ArchiveRecorder &shown() { return showsOffice() ? *m_office : m_local; }
    // The archive whose changes the windows follow as they come: the office while one is set
    // (it is shown whenever it can be reached), else the local archive.
    static ArchiveAddress watchedAddress();
    // A delivery is under way or asked for.
    bool busy() const { return m_delivering || m_retry.isActive(); }
    // The conflicts with the office not settled yet, as the last delivery left them.
    const std::vector<OfficeConflict> &conflicts() const { return m_conflicts; }

    // Delivers now, or once more after the delivery under way.
    void deliver();
    // Settles a conflict in the local archive; the delivery that follows writes the choice.
    void settle(const OfficeConflict &conflict, bool takeSiteText);

    // What the archive window shows of the address and of the link.
    static QString addressText();
    QString stateText() const;
    // The address of the archive window: a server becomes the office, a file the local
    // archive, nothing leaves no office and the user's own file. An archive that cannot be
    // opened keeps the ones in use and goes to `failed`.
    void useAddress(const QString &text, QObject *context, std::function<void()> done,
                    std::function<void(const QString &)> failed);

signals:
    void stateChanged();
    // Readouts went to the office, or its cranes' details came down.
    void delivered();
    void conflictsChanged();
    // A delivery ended well: the office's texts and designs of this computer's cranes are here.
    void broughtDown();
    // Another office, or none, is in force from now on.
    void officeChanged();

private:
    // Takes the office in force from the settings and delivers to it.
    void restart();
    void reached();
    void lost(const QString &reason);
    void countWaiting();
    void send(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source);
    void setConflicts(std::vector<OfficeConflict> conflicts);

    ArchiveRecorder &m_local;
    MessageService &m_messages;
    std::unique_ptr<ArchiveRecorder> m_office;
    State m_state;
    std::vector<OfficeConflict> m_conflicts;
    QTimer m_retry;
    std::chrono::milliseconds m_pause = kFirstRetry;
    bool m_delivering = false;
    bool m_again = false;
    bool m_told = false;
};
