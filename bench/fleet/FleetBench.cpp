// Target: the fleet of 10,000 cranes computed, and computed and shown in the window
// "Ресурс парка", within 1 s on SQLite and on PostgreSQL.
#include "BenchEngine.h"
#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "GeneratedFleet.h"

#include "ErrorDisplay.h"
#include "FleetArchive.h"
#include "FleetModel.h"
#include "FleetWindow.h"
#include "KeyArchive.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace
{

constexpr int kCranes = 10000;

std::unique_ptr<Engine> g_engines[2];
std::unique_ptr<KeyArchive> g_archives[2];

// While the application still stands: Qt's database connections end with it, before the
// program's statics.
void ReleaseFleets()
{
    for (int e = 0; e < 2; ++e) {
        g_archives[e].reset();
        g_engines[e].reset();
    }
}

// One archive of the generated fleet per engine, filled once for every run.
KeyArchive &Fleet(bool postgres)
{
    const int e = postgres ? 1 : 0;
    if (!g_archives[e]) {
        if (!g_archives[1 - e])
            qAddPostRoutine(ReleaseFleets);
        g_engines[e] = std::make_unique<Engine>(postgres);
        g_archives[e] = std::make_unique<KeyArchive>(g_engines[e]->fresh());
        FillFleet(*g_archives[e], kCranes);
    }
    return *g_archives[e];
}

void BM_FleetComputed(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    const KeyArchive &archive = Fleet(postgres);
    for (auto _ : state) {
        int rows = 0;
        ForEachFleetRow(archive, std::nullopt, [&rows](const ostrevik::FleetRow &row) {
            benchmark::DoNotOptimize(&row);
            ++rows;
        });
        if (rows != kCranes)
            state.SkipWithError("not every crane assessed");
    }
}
BENCHMARK(BM_FleetComputed)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("postgres")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the archive to the window drawn: the query, the assessments, the model, the sorting
// and the columns fitted to their texts.
void BM_FleetShown(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    const KeyArchive &archive = Fleet(postgres);
    FakeMessageService messages;
    FakeFileDialogService dialogs;
    const ErrorDisplay errors(messages);
    QWidget main;
    // The rows asked for here, as the archive's thread makes them for the program.
    FleetWindow window(main,
                       [&](const QString &decimalSeparator, const auto &done) {
                           auto table = std::make_shared<FleetTable>(decimalSeparator);
                           ForEachFleetRow(
                               archive, std::nullopt,
                               [&table](const ostrevik::FleetRow &row) { table->append(row); });
                           table->placeColumns();
                           done(table);
                       },
                       {messages, dialogs, errors});
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.refresh();
        window.repaint();
        QApplication::processEvents();
        if (window.model().rowCount() != kCranes)
            state.SkipWithError("not every crane shown");
    }
}
BENCHMARK(BM_FleetShown)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("postgres")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
