#pragma once

#include "ArchiveCalls.h"
#include "ArchiveCheck.h"
#include "ArchiveImport.h"
#include "ArchiveJournal.h"
#include "ArchiveRecorder.h"
#include "OfficeLink.h"
#include "WindowServices.h"

#include "KeyImage.h"
#include "LoadedKey.h"

#include <QDialog>

#include <memory>
#include <optional>

class ArchiveCranesPane;
class ArchiveReadoutsPane;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// "Архив ключей": the cranes of the archive and their readouts; opens a readout in the main
// window, imports a folder, exports and removes readouts, keeps a crane's name, site and
// notes, and compares two readouts of one crane. It stays open beside the main window; its
// context menu checks the archive and shows its audit log, its crane list's context menu asks
// for the fleet's service life. The archive answers on its own thread: the window stays live
// and shows that it waits. With an office it shows the office's archive while the office can
// be reached, the state of the link to it, and the office's conflicts with the edits made here
// for the user to choose.
class ArchiveWindow : public QDialog
{
    Q_OBJECT
public:
    // It opens on the screen of `mainWindow`.
    ArchiveWindow(const QWidget &mainWindow, ArchiveRecorder &recorder, OfficeLink &office,
                  const WindowServices &services, QWidget *parent = nullptr);
    ~ArchiveWindow() override;

    // The context-menu item: shows the archive in use, in front.
    void showArchive();
    // `note` goes below the state line once the lists are in.
    void refresh(const QString &note = {});
    // A readout went into the archive: the lists on show take it in.
    void readoutKept();
    // A crane was changed, by this program or another: its row and, when it is on show, its
    // details and readouts are brought up to date, not the whole list.
    void craneChanged(std::uint16_t limiterId, std::uint16_t installDate);
    // Opens a readout by its hash in the main window, as a crane's latest from the fleet.
    void openReadout(const QString &hash);
    // Runs `job` with the archive on the archive's thread and `done` with its result here,
    // the window showing that it waits; a failure is shown in the window.
    template <typename Job, typename Done> void archiveCall(Job job, Done done)
    {
        m_calls->run(std::move(job), std::move(done));
    }

signals:
    // The user opens a readout: its bytes as archived, and where they came from.
    void readoutChosen(const ostrevik::KeyImage &image, const ostrevik::KeySource &source);
    // The user asked for "Ресурс парка" from the cranes' context menu.
    void fleetRequested();

protected:
    // Coming to the front, the window shows what other users changed meanwhile.
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    void createControls(FileDialogService &dialogs);
    // Uses the address typed, then shows that archive.
    void connectToAddress();
    void showOfficeState();
    // Asks the user to choose between each conflict's two texts.
    void askConflicts();

    const QWidget &m_mainWindow;
    OfficeLink &m_office;
    QLineEdit *m_addressEdit;
    QPushButton *m_connectButton;
    QLabel *m_stateLabel;
    // The link to the office; not there without an office.
    QLabel *m_officeLabel;
    // Whether the lists on show are the office's, to be read again when that changes.
    bool m_showsOffice = false;
    bool m_askingConflicts = false;
    std::unique_ptr<ArchiveCalls> m_calls;
    ArchiveCranesPane *m_cranes;
    ArchiveReadoutsPane *m_readouts;
    std::optional<ArchiveImport> m_import;
    std::optional<ArchiveCheck> m_check;
    std::optional<ArchiveJournal> m_journal;
    QPushButton *m_importButton;
    // The window's context menu: the check of every stored image, and the audit log.
    QAction *m_checkAction;
    QAction *m_journalAction;
    // Delivers to the office now; only with an office.
    QAction *m_deliverAction;
    // The lists of cranes asked of the archive and not yet shown.
    int m_listings = 0;
};
