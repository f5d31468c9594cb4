// The chart window on the user's clock, for a full ring of 5,452 records: from the menu
// item to both charts computed and the record chart painted on the screen (target: 150 ms),
// and one step of panning a zoomed and the whole record chart (a frame each).
#include "ProgramFixture.h"

#include "ChartWidget.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

struct LoadedMain : ProgramFixture {
    TForm_Main &main = program.Form_Main;
    ChartWindow &charts = program.chartWindow;

    LoadedMain()
    {
        dialogs.openAnswers.push_back(QStringLiteral(OSTREVIK_FULL_RING_SAMPLE));
        main.Button_LFileClick();
        charts.tabs->setCurrentWidget(charts.recordView);
    }
    bool loaded() const { return messages.messages.empty() && main.LastBlockIndex() == 5451; }
};

void WaitExposed(QWidget &window)
{
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_ChartWindowShownForFullRing(benchmark::State &state)
{
    LoadedMain key;
    ChartWindow &charts = key.charts;
    const ostrevik::LoadedKey loaded = key.program.currentKey.key();
    for (auto _ : state) {
        key.program.chartsAction->trigger();
        WaitExposed(charts);
        charts.recordView->repaint();
        benchmark::DoNotOptimize(charts.recordChart().series().points.size());
        // Closed, and the key loaded once more: the next opening computes the charts anew.
        state.PauseTiming();
        charts.close();
        QCoreApplication::processEvents();
        key.program.currentKey.load(loaded);
        state.ResumeTiming();
    }
    if (!key.loaded())
        state.SkipWithError("the key did not load");
}
BENCHMARK(BM_ChartWindowShownForFullRing)->Unit(benchmark::kMillisecond);

// state.range(0): the zoom steps before panning; 0 pans the whole ring (a no-op pan that
// still repaints), 6 a view of about 1,400 records.
void BM_RecordChartPanFrame(benchmark::State &state)
{
    LoadedMain key;
    ChartWindow &charts = key.charts;
    key.program.chartsAction->trigger();
    WaitExposed(charts);
    ChartWidget &view = *charts.recordView;
    auto &chart = view.chart();
    for (int i = 0; i < state.range(0); ++i)
        chart.zoom(QRectF(view.rect()), view.font(), view.width() / 2.0, 0.8);
    double dx = 10.0;
    for (auto _ : state) {
        if (!chart.pan(QRectF(view.rect()), view.font(), dx))
            dx = -dx;
        view.repaint();
    }
    if (!key.loaded())
        state.SkipWithError("the key did not load");
}
BENCHMARK(BM_RecordChartPanFrame)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace
