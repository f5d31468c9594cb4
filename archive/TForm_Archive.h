#pragma once

#include "ArchiveRecorder.h"
#include "ArchivedReadout.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "MessageService.h"

#include "KeyImage.h"
#include "LoadedKey.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTableWidget;

// "Архив ключей": the cranes of the archive and their readouts; opens a readout in the main
// window, imports a folder, exports and removes readouts, keeps a crane's name, site and
// notes, and compares two readouts of one crane. It stays open beside the main window. The
// archive answers on its own thread: the window stays live and shows that it waits.
class TForm_Archive : public QDialog
{
    Q_OBJECT
public:
    // It opens on the screen of `mainWindow`.
    TForm_Archive(const QWidget &mainWindow, ArchiveRecorder &recorder, MessageService &messages,
                  FileDialogService &dialogs, const ErrorDisplay &errors,
                  QWidget *parent = nullptr);

    QLineEdit *Edit_Address;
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

signals:
    // The user opens a readout: its bytes as archived, and where they came from.
    void readoutChosen(const ostrevik::KeyImage &image, const ostrevik::KeySource &source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    // Selects the crane of this limiter and installation date when it is listed, else the first.
    void showCranes(std::pair<int, int> keep);
    void showReadouts();
    void fillReadouts(const std::vector<QStringList> &rows);
    void showCraneDetails();
    std::vector<int> selectedReadoutRows() const;
    const ArchivedReadout *currentReadout();
    const ArchivedCrane *currentCrane() const;
    // Runs `job` with the archive on the archive's thread and `done` with its result here,
    // the window busy meanwhile. A failure is shown and ends the step, after `failed`.
    template <typename Job, typename Done>
    void archiveCall(Job job, Done done, std::function<void()> failed = {});
    void showFailure(const QString &message);
    void setState(const QString &text);
    void changeBusy(int by);
    void importProgress(int done);

    const QWidget &m_mainWindow;
    ArchiveRecorder &m_recorder;
    MessageService &m_messages;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    std::vector<ArchivedCrane> m_cranes;
    std::vector<ArchivedReadout> m_readouts;
    QString m_state;
    int m_busy = 0;
    QProgressDialog *m_progress = nullptr;
};

template <typename Job, typename Done>
void TForm_Archive::archiveCall(Job job, Done done, std::function<void()> failed)
{
    changeBusy(1);
    m_recorder.run(
        this, std::move(job),
        [this, done = std::move(done)](const auto &...result) {
            changeBusy(-1);
            m_errors.run([&] { done(result...); });
        },
        [this, failed = std::move(failed)](const QString &message) {
            changeBusy(-1);
            showFailure(message);
            if (failed)
                m_errors.run(failed);
        });
}
