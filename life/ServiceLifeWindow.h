#pragma once

#include "CurrentKey.h"
#include "DesignStore.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "ReportDocument.h"
#include "ReportFrame.h"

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
                      ostrevik::DesignStore &store, FileDialogService &dialogs,
                      const ErrorDisplay &errors, std::function<ReportTexts()> reportTexts,
                      QWidget *parent = nullptr);

    QLabel *StaticText_Key;
    // From which day the rates count.
    QLabel *StaticText_RateFrom;
    QDateEdit *DateEdit_Readout;
    // Where the readout date came from: the device read, the archive, today, the user.
    QLabel *StaticText_ReadoutOrigin;
    DesignEditor *Design_Crane;
    // The crane's rated capacity; 0 stands for the larger winch's.
    QSpinBox *SpinEdit_CraneCapacity;
    std::array<DesignEditor *, 2> Design_Mech;
    // The duty before the limiter: equivalent cycles of the crane, hours of each winch, f1.
    QSpinBox *SpinEdit_PriorCycles;
    std::array<QSpinBox *, 2> SpinEdit_PriorHours;
    QDoubleSpinBox *SpinEdit_PriorFactor;
    // The calendar rule: the kind of crane and its day of manufacture (the lowest day
    // stands for none).
    QComboBox *ComboBox_Kind;
    QDateEdit *DateEdit_Made;
    QLabel *StaticText_Calendar;
    // The crane structure carries both winches: one share.
    QProgressBar *ProgressBar_Crane;
    std::array<QProgressBar *, 2> ProgressBar_Mech;
    QLabel *StaticText_Missing;
    QLabel *StaticText_Exhausted;
    QPushButton *Button_Go3;
    QPushButton *Button_Close;
    // Report 3 as last made.
    ReportDocument RichEdit_Rprt;

    // The main window's "Ресурс": the figures of the key as it stands now, in front.
    void N_LifeClick();
    // Report 3 through the save dialog.
    void Button_Go3Click();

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
    std::function<ReportTexts()> m_reportTexts;
    QLocale m_numberLocale = QLocale::system();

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
};
