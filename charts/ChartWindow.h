#pragma once

#include "BandChart.h"
#include "RecordChart.h"

#include <QWidget>

class ChartWidget;
class CurrentKey;
class ErrorDisplay;
class FileDialogService;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
struct WindowServices;

// "Графики": the load spectrum and the record history of the current key as charts, beside
// the main window (not modal, so that a chosen record can be seen in the block browser).
// The charts of each key are computed once: at its load when the window is open, else when
// it opens. After a key read they are empty until the next load.
class ChartWindow : public QWidget
{
    Q_OBJECT
public:
    ChartWindow(const CurrentKey &current, const WindowServices &services,
                QWidget *parent = nullptr);

    // Shows the window in front; on the screen of `from` and over it when it was closed.
    void open(const QWidget *from = nullptr);

    // The chart on the shown tab, to a PNG or PDF file the user names.
    void saveShownChart();
    void copyShownChart();

    QTabWidget *tabs;
    ChartWidget *spectrumView;
    ChartWidget *recordView;
    QLabel *hintLabel;
    QPushButton *ceilingButton;
    QPushButton *wholeButton;
    QPushButton *saveButton;
    QPushButton *copyButton;

    const BandChart &spectrumChart() const { return m_spectrum; }
    const RecordChart &recordChart() const { return m_records; }

signals:
    // The user clicked on the point of this record on the record chart.
    void recordChosen(int index);

protected:
    // Esc closes it, as it closes the program's dialogs.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void keyChanged();
    void rebuild();
    void showHint();
    ChartWidget &shownView() const;

    const CurrentKey &m_current;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    // Built from the key when first shown, whatever was loaded before the window was made.
    bool m_stale = true;
    BandChart m_spectrum;
    RecordChart m_records;
};
