#include "ArchiveCheck.h"

#include "AppMessages.h"
#include "ArchiveCalls.h"
#include "ArchiveGrid.h"
#include "KeyArchive.h"

using namespace Qt::StringLiterals;

ArchiveCheck::ArchiveCheck(ArchiveCalls &calls) : m_calls(calls) {}

void ArchiveCheck::checkArchive()
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_calls.startProgress(u"Проверка архива…"_s, 0, cancelled);
    m_calls.run(
        [calls = &m_calls, tell = m_calls.messenger(), cancelled](KeyArchive &archive) {
            std::vector<DamagedReadout> damaged = archive.verify([&](int n, int total) {
                if (ArchiveCalls::progressDue(n, total))
                    tell([calls, n, total] { calls->showProgress(n, total); });
                return !*cancelled;
            });
            return std::pair(std::move(damaged), cancelled->load());
        },
        [this](const std::pair<std::vector<DamagedReadout>, bool> &checked) {
            m_calls.endProgress();
            const auto &[damaged, stopped] = checked;
            QString text = stopped ? u"Проверка прервана."_s : u"Архив проверен."_s;
            text += damaged.empty() ? u"\nПовреждённых считываний нет."_s
                                    : u"\nПовреждённых считываний: %1"_s.arg(damaged.size());
            for (const DamagedReadout &d : damaged)
                text += u"\n  %1 (%2), %3, %4: %5"_s.arg(d.readout.limiterId)
                            .arg(ArchiveGrid::installDateText(d.readout.installDate),
                                 d.readout.readingTime, d.readout.hash.left(12), d.why);
            ShowMessage(m_calls.messages(), text);
        },
        [this] { m_calls.endProgress(); });
}
