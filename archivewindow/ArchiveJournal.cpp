#include "ArchiveJournal.h"

#include "ArchiveCalls.h"
#include "ArchiveGrid.h"
#include "KeyArchive.h"
#include "Placement.h"

#include <QBoxLayout>
#include <QDialog>
#include <QTableWidget>

using namespace Qt::StringLiterals;

ArchiveJournal::ArchiveJournal(ArchiveCalls &calls, QWidget &window)
    : m_calls(calls), m_window(window)
{
}

void ArchiveJournal::showJournal()
{
    m_calls.run([](KeyArchive &archive) { return archive.auditLog(); },
                [this](const std::vector<AuditEntry> &log) { showEntries(log); });
}

void ArchiveJournal::showEntries(const std::vector<AuditEntry> &log)
{
    if (!m_dialog) {
        m_dialog = new QDialog(&m_window);
        m_dialog->setObjectName(u"journalWindow"_s);
        m_dialog->setWindowTitle(u"Журнал архива ключей"_s);
        m_dialog->setAttribute(Qt::WA_QuitOnClose, false);
        m_dialog->resize(900, 500);
        m_grid = ArchiveGrid::create(m_dialog,
                                     {u"Когда"_s, u"Что"_s, u"Пользователь"_s, u"Компьютер"_s,
                                      u"Кран"_s, u"Считывание"_s, u"Подробности"_s},
                                     QAbstractItemView::ExtendedSelection);
        m_grid->setObjectName(u"journalGrid"_s);
        (new QVBoxLayout(m_dialog))->addWidget(m_grid);
    }
    m_grid->setRowCount(static_cast<int>(log.size()));
    // The newest first: that is what one looks for.
    for (int r = 0; r < static_cast<int>(log.size()); ++r) {
        const AuditEntry &e = log[log.size() - 1 - static_cast<std::size_t>(r)];
        ArchiveGrid::fillRow(
            *m_grid, r,
            {e.at.toLocalTime().toString(u"dd.MM.yyyy hh:mm:ss"_s), e.action, e.user, e.host,
             e.limiterId
                 ? u"%1 (%2)"_s.arg(e.limiterId).arg(ArchiveGrid::installDateText(e.installDate))
                 : QString(),
             e.hash.left(12), e.details});
    }
    if (!m_dialog->isVisible())
        PlaceWindow(*m_dialog, m_window, WindowPlace::Centred);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
