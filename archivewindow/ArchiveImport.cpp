/*
 * Collects the key files of a chosen folder, hands the list to one call on the archive and shows
 * the counts it brings back. Progress travels from that call to the window through the messenger,
 * and the user's wish to stop travels the other way through a shared flag. Success and failure go
 * through the same closing step, which ends the progress and reads the lists again.
 */
#include "ArchiveImport.h"

#include "AppMessages.h"
#include "ArchiveCalls.h"
#include "ArchiveFiles.h"
#include "KeyArchive.h"

#include <QDir>

using namespace Qt::StringLiterals;

ArchiveImport::ArchiveImport(ArchiveCalls &calls, FileDialogService &dialogs,
                             std::function<void()> refresh)
    : m_calls(calls), m_dialogs(dialogs), m_refresh(std::move(refresh))
{
}

void ArchiveImport::importFolder()
{
    const std::optional<QString> folder = m_dialogs.chooseFolder(u"Папка с файлами ключей"_s);
    if (!folder)
        return;
    const QStringList files = KeyFilesIn(*folder);
    const int total = static_cast<int>(files.size());
    // Held by the progress and the import together, so it lives as long as either needs it.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_calls.startProgress(u"Импорт ключей…"_s, total, cancelled);
    const auto finished = [this] {
        m_calls.endProgress();
        m_refresh();
    };
    m_calls.run(
        [calls = &m_calls, tell = m_calls.messenger(), files, total,
         cancelled](KeyArchive &archive) {
            return ImportKeyFiles(archive, files, [&](int n) {
                if (ArchiveCalls::progressDue(n, total))
                    tell([calls, n, total] { calls->showProgress(n, total); });
                return !*cancelled;
            });
        },
        [this, finished](const ImportCounts &counts) {
            finished();
            QString text =
                u"Новых ключей: %1\nУже были в архиве: %2\nНе приняты: %3"_s.arg(counts.added)
                    .arg(counts.known)
                    .arg(counts.refused.size());
            // Of 12 refused files the text gives the count 12, the first ten paths and an
            // ellipsis.
            for (const QString &file : counts.refused.mid(0, 10))
                text += u"\n  "_s + QDir::toNativeSeparators(file);
            if (counts.refused.size() > 10)
                text += u"\n  …"_s;
            ShowMessage(m_calls.messages(), text);
        },
        finished);
}
