#pragma once

#include "ArchivedReadout.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "MessageService.h"

#include "KeyImage.h"
#include "LoadedKey.h"

#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

class ArchiveRecorder;
class QAction;
class FleetWindow;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Архив ключей": the cranes of the archive and their readouts; opens a readout in the main
// window, imports a folder, exports and removes readouts, keeps a crane's name, site and
// notes, and compares two readouts of one crane. It stays open beside the main window; its
// context menu checks the archive and shows its audit log, its crane list's context menu the
// fleet's service life.
class ArchiveWindow : public QDialog
{
    Q_OBJECT
public:
    // It opens on the screen of `mainWindow`.
    ArchiveWindow(const QWidget &mainWindow, ArchiveRecorder &recorder, MessageService &messages,
                  FileDialogService &dialogs, const ErrorDisplay &errors,
                  QWidget *parent = nullptr);

    QLineEdit *Edit_Address;
    // Shows only the cranes whose limiter number, name or site contain its text.
    QLineEdit *Edit_Filter;
    QPushButton *Button_Connect;
    QLabel *Label_State;
    QTableWidget *Grid_Cranes;
    QTableWidget *Grid_Readouts;
    QLineEdit *Edit_Name;
    QLineEdit *Edit_Site;
    QPlainTextEdit *Memo_Notes;
    QPushButton *Button_SaveCrane;
    QPushButton *Button_Open;
    QPushButton *Button_Import;
    QPushButton *Button_Export;
    QPushButton *Button_Remove;
    QPushButton *Button_Compare;
    QTableWidget *Grid_Comparison;
    // The window's context menu: the check of every stored image, and the audit log.
    QAction *N_Verify;
    QAction *N_Log;
    // Built at the first look at the log.
    QDialog *Form_Log = nullptr;
    QTableWidget *Grid_Log = nullptr;
    // The cranes' context-menu item that shows "Ресурс парка".
    QAction *N_Fleet;
    FleetWindow *Form_Fleet;

    // The context-menu item: shows the archive in use, in front.
    void showArchive();
    void refresh();
    // A readout went into the archive: the lists on show take it in.
    void readoutKept();
    void Button_ConnectClick();
    void Button_OpenClick();
    void Button_ImportClick();
    void Button_ExportClick();
    void Button_RemoveClick();
    void Button_CompareClick();
    void Button_SaveCraneClick();
    void N_VerifyClick();
    void N_LogClick();

signals:
    // The user opens a readout: its bytes as archived, and where they came from.
    void readoutChosen(const ostrevik::KeyImage &image, const ostrevik::KeySource &source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Coming to the front, the window shows what other users changed meanwhile.
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    void createControls();
    // Selects the crane of this limiter and installation date when it is listed, else the first.
    void showCranes(std::pair<int, int> keep);
    void showReadouts();
    void showCraneDetails();
    void applyFilter();
    // What the user changed in the crane's fields, over the details as they were shown.
    CraneDetails editedDetails() const;
    // Saves the crane's details the user changed before the crane leaves the fields; true
    // when there were changes (then the lists are to be read again).
    bool keepEditedDetails();
    std::optional<CraneDetails> storeCraneChanges(std::pair<int, int> crane,
                                                  const CraneDetails &shown,
                                                  const CraneDetails &edited, bool overwrite);
    std::vector<int> selectedReadoutRows() const;
    void openReadout(const ArchivedReadout &readout);
    // The fleet window opens a crane's latest readout by its hash.
    void openHash(const QString &hash);
    const ArchivedReadout *currentReadout();
    const ArchivedCrane *currentCrane() const;
    // Runs an archive step; a failure is shown and ends the step.
    bool archiveStep(const std::function<void()> &step);

    const QWidget &m_mainWindow;
    ArchiveRecorder &m_recorder;
    MessageService &m_messages;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    std::vector<ArchivedCrane> m_cranes;
    std::vector<ArchivedReadout> m_readouts;
    // The crane whose details the fields hold, the details as the archive gave them, and
    // the fields' texts as first filled (the widgets may normalise a text).
    std::optional<std::pair<int, int>> m_detailsCrane;
    CraneDetails m_shownDetails;
    CraneDetails m_filledDetails;
    // A failing step says so in the state line only, not in a box.
    bool m_quiet = false;
};
