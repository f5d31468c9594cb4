#pragma once

#include "ArchiveRecorder.h"
#include "ArchivedReadout.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "MessageService.h"

#include "KeyImage.h"
#include "LoadedKey.h"

#include <QDialog>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class FleetWindow;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTableWidget;

// "Архив ключей": the cranes of the archive and their readouts; opens a readout in the main
// window, imports a folder, exports and removes readouts, keeps a crane's name, site and
// notes, and compares two readouts of one crane. It stays open beside the main window; its
// context menu checks the archive and shows its audit log, its crane list's context menu the
// fleet's service life. The archive answers on its own thread: the window stays live and shows
// that it waits.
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
    // `note` goes below the state line once the lists are in.
    void refresh(const QString &note = {});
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
    void fillReadouts(const std::vector<QVariantList> &rows);
    void showCraneDetails();
    void applyFilter();
    // What the user changed in the crane's fields, over the details as they were shown.
    CraneDetails editedDetails() const;
    // Saves the crane's details the user changed before the crane leaves the fields; true
    // when there were changes: then `stored` runs once the archive has them, or has failed
    // (the lists are to be read again).
    bool keepEditedDetails(std::function<void()> stored = {});
    // `done` gets the details another user saved meanwhile when they stand in the way.
    void storeCraneChanges(std::pair<int, int> crane, const CraneDetails &shown,
                           const CraneDetails &edited, bool overwrite,
                           std::function<void(const std::optional<CraneDetails> &)> done,
                           std::function<void()> failed);
    std::vector<int> selectedReadoutRows() const;
    // Opens a readout by its hash: the one chosen here, or a crane's latest from the fleet.
    void openHash(const QString &hash);
    const ArchivedReadout *currentReadout();
    const ArchivedCrane *currentCrane() const;
    // Runs `job` with the archive on the archive's thread and `done` with its result here,
    // the window busy meanwhile. A failure is shown and ends the step, after `failed`.
    template <typename Job, typename Done>
    void archiveCall(Job job, Done done, std::function<void()> failed = {});
    void showFailure(const QString &message, bool quiet);
    void setState(const QString &text);
    void changeBusy(int by);
    void showProgress(int done, int total);
    // A progress of the window's own for a long step; `cancelled` is set when the user stops it.
    void startProgress(const QString &label, int total,
                       std::shared_ptr<std::atomic<bool>> cancelled);
    void endProgress();
    void showLog(const std::vector<AuditEntry> &log);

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
    QString m_state;
    int m_busy = 0;
    QProgressDialog *m_progress = nullptr;
};

template <typename Job, typename Done>
void ArchiveWindow::archiveCall(Job job, Done done, std::function<void()> failed)
{
    changeBusy(1);
    m_recorder.run(
        this, std::move(job),
        [this, done = std::move(done)](const auto &...result) {
            changeBusy(-1);
            m_errors.run([&] { done(result...); });
        },
        [this, quiet = m_quiet, failed = std::move(failed)](const QString &message) {
            changeBusy(-1);
            showFailure(message, quiet);
            if (failed)
                m_errors.run(failed);
        });
}
