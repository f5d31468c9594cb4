#pragma once

#include "ArchivedReadout.h"

#include <vector>

class ArchiveCalls;
class QDialog;
class QTableWidget;
class QWidget;

// "Журнал архива ключей": what was added, removed and edited in the archive, the newest
// first, in a window of its own beside the archive window.
class ArchiveJournal
{
public:
    ArchiveJournal(ArchiveCalls &calls, QWidget &window);

    void showJournal();

private:
    void showEntries(const std::vector<AuditEntry> &log);

    ArchiveCalls &m_calls;
    QWidget &m_window;
    // Built at the first look at the log.
    QDialog *m_dialog = nullptr;
    QTableWidget *m_grid = nullptr;
};
