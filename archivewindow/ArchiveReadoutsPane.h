#pragma once

#include "ArchivedReadout.h"
#include "FileDialogService.h"

#include "KeyImage.h"
#include "LoadedKey.h"

#include <QVariantList>
#include <QWidget>

#include <vector>

class ArchiveCalls;
class ArchiveCranesPane;
class QHBoxLayout;
class QPushButton;
class QTableWidget;

// The readouts of the crane chosen in the cranes' pane, in time order: opens one in the main
// window, exports or removes it, and compares two of them.
class ArchiveReadoutsPane : public QWidget
{
    Q_OBJECT
public:
    ArchiveReadoutsPane(ArchiveCalls &calls, const ArchiveCranesPane &cranes,
                        FileDialogService &dialogs, QWidget *parent = nullptr);

    // The readouts of the crane now chosen, once the archive has them.
    void showReadouts();
    // Opens a readout by its hash: the one chosen here, or a crane's latest from the fleet.
    void openHash(const QString &hash);
    // A button of the window's own at the end of the row of buttons, before the comparison.
    void addButton(QPushButton *button);
    // The controls in the order the Tab key takes them.
    std::vector<QWidget *> tabOrder() const;

signals:
    // The user opens a readout: its bytes as archived, and where they came from.
    void readoutChosen(const ostrevik::KeyImage &image, const ostrevik::KeySource &source);
    // The lists are to be read again: a readout went, or was no longer there.
    void refreshWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillReadouts(const std::vector<QVariantList> &rows);
    std::vector<int> selectedReadoutRows() const;
    const ArchivedReadout *currentReadout();
    void openSelectedReadout();
    void exportSelectedReadout();
    void removeSelectedReadout();
    void compareSelectedReadouts();

    ArchiveCalls &m_calls;
    const ArchiveCranesPane &m_cranes;
    FileDialogService &m_dialogs;
    QTableWidget *m_readoutsGrid;
    QPushButton *m_openButton;
    QPushButton *m_exportButton;
    QPushButton *m_removeButton;
    QPushButton *m_compareButton;
    std::vector<QPushButton *> m_addedButtons;
    QTableWidget *m_comparisonGrid;
    QHBoxLayout *m_buttons;
    std::vector<ArchivedReadout> m_readouts;
};
