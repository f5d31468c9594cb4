#pragma once

#include "MainWindowFixture.h"

#include "ChartWidget.h"
#include "ChartWindow.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QWheelEvent>

// The main window with the chart window as start-up wires them.
struct ChartWindowFixture : MainWindowFixture {
    ChartWindow &charts = program.chartWindow;
    QAction *const chartsItem = program.chartsAction;

    // Opens "Графики" from the main window's context menu and waits for it on the screen.
    bool openCharts()
    {
        chartsItem->trigger();
        return QTest::qWaitForWindowExposed(&charts);
    }
    void showRecords() { charts.tabs->setCurrentWidget(charts.recordView); }
    // Loads the key and shows its record chart.
    bool openRecordsOf(const ostrevik::KeyImage &key)
    {
        load(key);
        if (!openCharts())
            return false;
        showRecords();
        return true;
    }
    // Turns the wheel over the record chart: 120 a notch away from the user.
    void wheelAt(const QPoint &at, int delta)
    {
        QWheelEvent wheel(QPointF(at), QPointF(charts.recordView->mapToGlobal(at)), {}, {0, delta},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(charts.recordView, &wheel);
    }

    QRectF recordArea() const { return QRectF(charts.recordView->rect()); }
    // Where the record's point is on the record chart's widget.
    QPoint recordPoint(int index) const
    {
        return charts.recordChart()
            .pointOf(recordArea(), QFontMetricsF(charts.recordView->font()), index)
            .toPoint();
    }
};
