#pragma once

#include "ArchivedReadout.h"
#include "KeyArchive.h"
#include "MessageService.h"

#include "KeyImage.h"

#include <QObject>

#include <memory>

// Keeps every key that was read and every file that was opened in the archive in use, at
// once. An archive that cannot be reached never stops the read or the open: one message
// says the readout was not archived and why, and the next readout tries again.
class ArchiveRecorder : public QObject
{
    Q_OBJECT
public:
    explicit ArchiveRecorder(MessageService &messages, QObject *parent = nullptr);
    ~ArchiveRecorder() override;

    void keep(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source);

    // The name the archive keeps for the crane of this key; empty when it has none or the
    // archive cannot be reached (a report is never held up by the archive).
    QString craneName(const ostrevik::KeyImage &image);

    // The archive in use, opened at the first need; throws ArchiveError.
    KeyArchive &archive();
    // After a failure: the next use opens the archive afresh (a server that restarted, a
    // file that was locked).
    void reconnect();
    // The address text in force and where it comes from, for the archive window.
    QString addressText() const;
    bool addressFromEnvironment() const;
    // Saves the address for the next runs and uses it from now on (empty: the user's own
    // file). Throws ArchiveError, keeping the archive in use, when it cannot be opened.
    void useAddress(const QString &text);

private:
    MessageService &m_messages;
    std::unique_ptr<KeyArchive> m_archive;
};
