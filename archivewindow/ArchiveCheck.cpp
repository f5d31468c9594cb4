/*
 * Runs one pass over the archive on the archive's thread and reports it in a single message on the
 * window's. The job sends its progress through messenger and returns the damaged readouts, whether
 * the user stopped it and the result of the audit log check as one tuple, which the second
 * function turns into text. That function and the one for failure both close the progress.
 */
#include "ArchiveCheck.h"

#include "AppMessages.h"
#include "ArchiveCalls.h"
#include "ArchiveGrid.h"
#include "KeyArchive.h"

#include <tuple>

using namespace Qt::StringLiterals;

ArchiveCheck::ArchiveCheck(ArchiveCalls &calls) : m_calls(calls) {}

void ArchiveCheck::checkArchive()
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The total is not known yet: with 0 the bar shows only that work goes on, until showProgress
    // sets the real maximum.
    m_calls.startProgress(u"Проверка архива…"_s, 0, cancelled);
    m_calls.run(
        [calls = &m_calls, tell = m_calls.messenger(), cancelled](KeyArchive &archive) {
            std::vector<DamagedReadout> damaged = archive.verify([&](int n, int total) {
                if (ArchiveCalls::progressDue(n, total))
                    tell([calls, n, total] { calls->showProgress(n, total); });
                return !*cancelled;
            });
            // Read once, so that the text and the skipped log check agree even if the button is
            // pressed after verify has returned.
            const bool stopped = cancelled->load();
            return std::tuple(std::move(damaged), stopped,
                              stopped ? AuditCheck{} : archive.checkAuditLog());
        },
        [this](const std::tuple<std::vector<DamagedReadout>, bool, AuditCheck> &checked) {
            m_calls.endProgress();
            const auto &[damaged, stopped, log] = checked;
            QString text = stopped ? u"Проверка прервана."_s : u"Архив проверен."_s;
            text += damaged.empty() ? u"\nПовреждённых считываний нет."_s
                                    : u"\nПовреждённых считываний: %1"_s.arg(damaged.size());
            for (const DamagedReadout &d : damaged)
                text += u"\n  %1 (%2), %3, %4: %5"_s.arg(d.readout.limiterId)
                            .arg(ArchiveGrid::installDateText(d.readout.installDate),
                                 d.readout.readingTime, d.readout.hash.left(12), d.why);
            if (!stopped) {
                for (const QString &problem : log.problems)
                    text += u"\n  "_s + problem;
                // The head, for the user to note where a rewrite of the whole log would show.
                text += u"\nЖурнал: записей %1, последняя %2"_s.arg(log.head.count)
                            .arg(log.head.hash.isEmpty() ? u"—"_s : log.head.hash);
            }
            ShowMessage(m_calls.messages(), text);
        },
        [this] { m_calls.endProgress(); });
}
