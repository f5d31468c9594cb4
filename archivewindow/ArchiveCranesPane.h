#pragma once

#include "ArchiveCranesModel.h"
#include "ArchivedReadout.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ArchiveCalls;
class ArchiveCranesFilter;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The cranes of the archive, filtered by the user's text, and the name, site and notes of
// the one chosen, which the user may edit; its context menu asks for "Ресурс парка".
class ArchiveCranesPane : public QWidget
{
    Q_OBJECT
public:
    ArchiveCranesPane(ArchiveCalls &calls, QWidget *parent = nullptr);

    // Selects the crane of this limiter and installation date when it is listed, else the first.
    void showCranes(ArchiveCranesModel::Cranes cranes, std::pair<int, int> keep);
    // Another program changed this crane: its row as it stands now, as ArchiveCranesModel::List
    // makes it on the archive's thread (none: it has gone), the rest of the list as it is. The
    // fields and readouts follow when the crane is on show.
    void replaceCrane(std::uint16_t limiterId, std::uint16_t installDate,
                      const ArchiveCranesModel::Cranes &now);
    const ArchivedCrane *currentCrane() const;
    // Saves the crane's details the user changed before the crane leaves the fields; true
    // when there were changes: then `stored` runs once the archive has them, or has failed
    // (the lists are to be read again).
    bool keepEditedDetails(std::function<void()> stored = {});
    // The controls in the order the Tab key takes them.
    std::vector<QWidget *> tabOrder() const;

signals:
    // Another crane, or none, is on show.
    void craneChosen();
    // The lists are to be read again: the archive has the details saved, or has failed.
    void refreshWanted();
    // The user asked for "Ресурс парка".
    void fleetRequested();

private:
    void saveCraneDetails();
    void showCraneDetails();
    void applyFilter();
    void fitColumns();
    // What the user changed in the crane's fields, over the details as they were shown.
    CraneDetails editedDetails() const;
    // `done` gets the details another user saved meanwhile when they stand in the way.
    void storeCraneChanges(std::pair<int, int> crane, const CraneDetails &shown,
                           const CraneDetails &edited, bool overwrite,
                           std::function<void(const std::optional<CraneDetails> &)> done,
                           std::function<void()> failed);

    ArchiveCalls &m_calls;
    // Shows only the cranes whose limiter number, name or site contain its text.
    QLineEdit *m_filterEdit;
    ArchiveCranesModel *m_cranesModel;
    ArchiveCranesFilter *m_cranesFilter;
    QTableView *m_cranesGrid;
    QLineEdit *m_nameEdit;
    QLineEdit *m_siteEdit;
    QPlainTextEdit *m_notesEdit;
    QPushButton *m_saveButton;
    QAction *m_fleetAction;
    // The columns are fitted to the first cranes shown, not at every change of the list.
    bool m_columnsFitted = false;
    // The crane whose details the fields hold, the details as the archive gave them, and
    // the fields' texts as first filled (the widgets may normalise a text).
    std::optional<std::pair<int, int>> m_detailsCrane;
    CraneDetails m_shownDetails;
    CraneDetails m_filledDetails;
};
