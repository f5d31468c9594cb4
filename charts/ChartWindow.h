#pragma once

#include "BandChart.h"
#include "RecordChart.h"

#include "KeyImage.h"
#include "WinchScale.h"

#include <QWidget>

#include <functional>

class ChartWidget;
class ErrorDisplay;
class FileDialogService;
class QLabel;
class QPushButton;
class QTabWidget;

// "Графики": the load spectrum and the record history of the loaded key as charts, beside
// the main window (not modal, so that a chosen record can be seen in the block browser).
// It gets the key of each successful load handed in and never looks anything up itself.
class ChartWindow : public QWidget
{
    Q_OBJECT
public:
    ChartWindow(FileDialogService &dialogs, const ErrorDisplay &errors, QWidget *parent = nullptr);

    // The key of a new successful load, as read, with its values from the load. The charts
    // are computed from it once: now when the window is open, else when it opens.
    void setImage(const ostrevik::KeyImage &loaded, const ostrevik::WinchScales &scales);
    // Called with a record the user clicked on the record chart.
    void setOnRecordChosen(std::function<void(int)> handler);
    // Shows the window in front.
    void open();

    // The chart on the shown tab, to a PNG or PDF file the user names.
    void saveShownChart();
    void copyShownChart();

    QTabWidget *Tabs;
    ChartWidget *SpectrumView;
    ChartWidget *RecordView;
    QLabel *Label_Hint;
    QPushButton *Button_Ceiling;
    QPushButton *Button_Whole;
    QPushButton *Button_Save;
    QPushButton *Button_Copy;

    const BandChart &spectrumChart() const { return m_spectrum; }
    const RecordChart &recordChart() const { return m_records; }

private:
    void rebuild();
    void showHint();
    ChartWidget &shownView() const;

    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    std::function<void(int)> m_onRecordChosen;
    ostrevik::KeyImage m_image;
    ostrevik::WinchScales m_scales{};
    bool m_stale = false;
    BandChart m_spectrum;
    RecordChart m_records;
};
