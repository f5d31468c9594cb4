#pragma once

#include "CurrentKey.h"
#include "DesignStore.h"
#include "ReportDocument.h"
#include "ReportFrame.h"
#include "WindowServices.h"

#include "CraneAssessment.h"
#include "DesignClassification.h"
#include "ServiceLife.h"

#include <QDate>
#include <QDialog>
#include <QLocale>

#include <array>
#include <functional>
#include <vector>

class DesignEditor;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

// The window "Ресурс": how much of its design life the crane structure and each winch's
// hoist have used, for the current key, the design entered for its crane and the date of
// the readout. The design is kept per crane in the store, so that it is entered once. It
// stays open beside the main window and follows every change of the key.
class ServiceLifeWindow : public QDialog
{
    Q_OBJECT
public:
    // It opens over the middle of `mainWindow`.
    ServiceLifeWindow(const CurrentKey &current, const QWidget &mainWindow,
                      ostrevik::DesignStore &store,
                      std::function<ostrevik::ReportTexts()> reportTexts,
                      const WindowServices &services, QWidget *parent = nullptr);

    // The main window's "Ресурс": the figures of the key as it stands now, in front.
    void showCurrentKey();
    // Report 3 through the save dialog.
    void saveReport3();

    // Where the archive's audit log holds the "add" of a key (its SHA-256 and position):
    // report 3 of that key names it.
    void offerArchivedKey(const ostrevik::ReportKey &archived) { m_archived = archived; }

    // Report 3 as last made.
    const ostrevik::ReportDocument &report3() const { return m_report3; }

    // The figures as shown, row by row as ServiceLifeRows gives them; winch 1 or 2 (a
    // figure of the crane as a whole stands under winch 1 across both columns).
    QString figureLabel(int row) const;
    QString figureCell(int row, int winch) const;
    int figureRows() const { return static_cast<int>(m_cells.size()); }
    const ostrevik::DesignClassification &design() const { return m_design; }
    // The assessment the figures show.
    const ostrevik::CraneAssessment &assessment() const { return m_assessment; }
    void setNumberLocale(const QLocale &locale) { m_numberLocale = locale; }

protected:
    // However it comes to be shown, it shows the key as it stands.
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void keyLoaded();
    void takeCrane();
    void designEdited();
    void refresh();
    void showDesign();
    void takeReadoutDate();
    void readoutDateEdited();

    const CurrentKey &m_current;
    const QWidget &m_mainWindow;
    ostrevik::DesignStore &m_store;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    std::function<ostrevik::ReportTexts()> m_reportTexts;
    QLocale m_numberLocale = QLocale::system();

    // The controls, each named as its member without m_ (the winches' "winch1Design",
    // "winch2PriorHours", "winch1Bar", ...).
    QLabel *m_keyLabel;
    // From which day the rates count.
    QLabel *m_rateFromLabel;
    QDateEdit *m_readoutDate;
    // Where the readout date came from: the device read, the archive, today, the user.
    QLabel *m_readoutOriginLabel;
    DesignEditor *m_craneDesign;
    // The crane's rated capacity; 0 stands for the larger winch's.
    QSpinBox *m_craneCapacity;
    std::array<DesignEditor *, 2> m_winchDesigns;
    // The duty before the limiter: equivalent cycles of the crane, hours of each winch, f1.
    QSpinBox *m_priorCycles;
    std::array<QSpinBox *, 2> m_priorHours;
    QDoubleSpinBox *m_priorFactor;
    // The calendar rule: the kind of crane and its day of manufacture (the lowest day
    // stands for none).
    QComboBox *m_craneKind;
    QDateEdit *m_madeDate;
    QLabel *m_calendarLabel;
    // The crane structure carries both winches: one share.
    QProgressBar *m_craneBar;
    std::array<QProgressBar *, 2> m_winchBars;
    QLabel *m_missingLabel;
    QLabel *m_exhaustedLabel;
    QPushButton *m_report3Button;
    QPushButton *m_closeButton;
    ostrevik::ReportDocument m_report3;

    std::optional<ostrevik::CraneIdentity> m_crane;
    ostrevik::DesignClassification m_design;
    std::string m_designOrigin;
    ostrevik::CraneAssessment m_assessment;
    std::optional<ostrevik::EarlierReadout> m_earlier;
    // The figures wait for the window to be shown: a key loaded while it is hidden costs
    // nothing here.
    bool m_stale = true;
    QDate m_loadDay = QDate::currentDate();
    std::string m_readoutOrigin;
    std::vector<QLabel *> m_labels;
    std::vector<std::array<QLabel *, 2>> m_cells;
    QString m_lastPath;
    ostrevik::ReportKey m_archived;
};
