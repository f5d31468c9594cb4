#pragma once

#include "FleetTable.h"
#include "WindowServices.h"

#include <QDialog>
#include <QLocale>

#include <cstdint>
#include <functional>
#include <memory>

class FleetFilterModel;
class FleetModel;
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
    using Rows = std::shared_ptr<FleetTable>;
    // Asks for the rows of the archive in use at each refresh, so that the window follows it,
    // as a table with the decimal separator given; the answer may come later, from the
    // archive's thread, and none comes when the archive fails (the one asked tells of that).
    using RowsRequest = std::function<void(const QString &decimalSeparator,
                                           std::function<void(const Rows &)> done)>;

    // Asks for one crane's row as a table of it alone (empty when the crane has gone or has
    // no readout), as RowsRequest asks for all.
    using CraneRequest = std::function<void(std::uint16_t limiterId, std::uint16_t installDate,
                                            const QString &decimalSeparator,
                                            std::function<void(const Rows &)> done)>;

    FleetWindow(const QWidget &mainWindow, RowsRequest rows, const WindowServices &services,
                QWidget *parent = nullptr);
    // Without it the window follows no single crane's change (it reads the fleet when shown).
    void setCraneRequest(CraneRequest request) { m_crane = std::move(request); }

    // Shows the fleet as it stands now, in front, once the archive has answered.
    void showFleet();
    void refresh();
    // A crane was changed, by this program or another: its row is brought up to date, not the
    // whole fleet (a hidden window reads it anew when shown).
    void craneChanged(std::uint16_t limiterId, std::uint16_t installDate);
    void openSelectedReadout();
    void exportCsv();
    void setNumberLocale(const QLocale &locale) { m_numberLocale = locale; }

    const FleetModel &model() const { return *m_model; }
    // The rows as shown, after the filter and the sorting.
    const FleetFilterModel &shown() const { return *m_shown; }

signals:
    // The user opens the latest readout of a crane: its hash.
    void readoutChosen(const QString &hash);

private:
    void createControls();
    void showRows(const Rows &rows);
    void showCount();

    const QWidget &m_mainWindow;
    RowsRequest m_rows;
    CraneRequest m_crane;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    QLocale m_numberLocale = QLocale::system();
    FleetModel *m_model;
    FleetFilterModel *m_shown;
    QString m_lastPath;
    // The controls, each named as its member without m_, the table "fleetTable".
    QLineEdit *m_filterEdit;
    QComboBox *m_stateBox;
    QTableView *m_table;
    QLabel *m_countLabel;
    QPushButton *m_openButton;
    QPushButton *m_exportButton;
    QPushButton *m_refreshButton;
    QPushButton *m_closeButton;
};
