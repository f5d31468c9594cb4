/*
 * Reads the whole audit log in one call on the archive and lays it out as a table, turning stored
 * words into Russian on the way. Each look at the journal reads the log afresh, while the dialog
 * and its grid are built once and then refilled. The dialog belongs to the archive window; closing
 * it only hides it.
 */
#include "ArchiveJournal.h"

#include "ArchiveCalls.h"
#include "ArchiveGrid.h"
#include "KeyArchive.h"
#include "Placement.h"

#include <QBoxLayout>
#include <QDialog>
#include <QTableWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace
{

// The log keeps its actions and origins as the archive's stored words; the user reads them
// in Russian.
QString ActionText(const QString &action)
{
    static const std::pair<QString, QString> kActions[] = {
        {u"add"_s, u"добавлено считывание"_s},  {u"remove"_s, u"удалено считывание"_s},
        {u"repair"_s, u"восстановлен образ"_s}, {u"import"_s, u"импорт файлов"_s},
        {u"crane"_s, u"сведения о кране"_s},    {u"design"_s, u"конструкция крана"_s},
        {u"remove-crane"_s, u"удалён кран"_s}};
    for (const auto &[stored, shown] : kActions) {
        if (action == stored)
            return shown;
    }
    // An action with no entry in the table is shown as the archive stored it.
    return action;
}

QString DetailsText(const AuditEntry &e)
{
    // Only these three actions carry a readout's origin in their details; the rest are shown
    // unchanged.
    if (e.action != u"add"_s && e.action != u"repair"_s && e.action != u"remove"_s)
        return e.details;
    // The readout's origin: first in an addition, after the readout's figures in a removal.
    static const std::pair<QString, QString> kOrigins[] = {{u"file "_s, u"файл "_s},
                                                           {u"device "_s, u"устройство "_s}};
    QString text = e.details;
    for (const auto &[stored, shown] : kOrigins) {
        if (e.action != u"remove"_s && text.startsWith(stored))
            return text.replace(0, stored.size(), shown);
        if (e.action == u"remove"_s) {
            // The separator is part of the search, and the replacement starts after its two
            // characters. In "12, file a.512" the match is at 2, so the five characters from 4 on
            // change and the result is "12, файл a.512".
            if (const qsizetype at = text.indexOf(u", "_s + stored); at >= 0)
                return text.replace(at + 2, stored.size(), shown);
        }
    }
    return text;
}

} // namespace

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
        // An open journal does not keep the program running once its other windows are closed.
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
        // Row 0 takes the last entry: of three entries, rows 0, 1 and 2 show log[2], log[1] and
        // log[0].
        const AuditEntry &e = log[log.size() - 1 - static_cast<std::size_t>(r)];
        // An entry whose limiter number is 0 concerns no single crane, and its crane cell stays
        // empty.
        ArchiveGrid::fillRow(
            *m_grid, r,
            {ArchiveGrid::secondsText(e.at), ActionText(e.action), e.user, e.host,
             e.limiterId
                 ? u"%1 (%2)"_s.arg(e.limiterId).arg(ArchiveGrid::installDateText(e.installDate))
                 : QString(),
             e.hash.left(12), DetailsText(e)});
    }
    // Only a hidden journal is placed, so one that is already open stays where the user moved it.
    if (!m_dialog->isVisible())
        PlaceWindow(*m_dialog, m_window, WindowPlace::Centred);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
