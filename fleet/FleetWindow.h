#pragma once

#include "ErrorDisplay.h"
#include "FileDialogService.h"

#include <QDialog>
#include <QLocale>

#include <functional>

class FleetFilterModel;
class FleetModel;
class KeyArchive;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Ресурс парка": every crane of the archive with the service life of its latest readout,
// worked out from what the archive keeps beside each readout, so that a large fleet shows
// at once. Sorted by any column, filtered by text and state; opens a crane's latest
// readout in the main window and saves the rows as CSV. It stays open beside the archive
// window.
class FleetWindow : public QDialog
{
    Q_OBJECT
public:
    // `archive` is asked at each refresh, so that the window follows the archive in use.
    FleetWindow(const QWidget &mainWindow, std::function<const KeyArchive &()> archive,
                FileDialogService &dialogs, const ErrorDisplay &errors, QWidget *parent = nullptr);

    QLineEdit *Edit_Filter;
    QComboBox *ComboBox_State;
    QTableView *Grid_Fleet;
    QLabel *Label_Count;
    QPushButton *Button_Open;
    QPushButton *Button_Export;
    QPushButton *Button_Refresh;
    QPushButton *Button_Close;

    // Shows the fleet as it stands now, in front.
    void showFleet();
    void refresh();
    void Button_OpenClick();
    void Button_ExportClick();
    void setNumberLocale(const QLocale &locale) { m_numberLocale = locale; }

    const FleetModel &model() const { return *m_model; }
    // The rows as shown, after the filter and the sorting.
    const FleetFilterModel &shown() const { return *m_shown; }

signals:
    // The user opens the latest readout of a crane: its hash.
    void readoutChosen(const QString &hash);

private:
    void createControls();
    void showCount();

    const QWidget &m_mainWindow;
    std::function<const KeyArchive &()> m_archive;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    QLocale m_numberLocale = QLocale::system();
    FleetModel *m_model;
    FleetFilterModel *m_shown;
    QString m_lastPath;
};
