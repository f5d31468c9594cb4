// Targets, with a service company's 100,000 cranes (110,000 readouts) on SQLite and on
// PostgreSQL, through the windows as a user opens them from the main window's menu: the
// archive window's cranes shown ≤ 1 s, "Ресурс парка" computed and shown ≤ 1 s, the
// archive's list and fleet ≤ 1 s, a sort, a filter keystroke and a state chosen ≤ 50 ms,
// the GUI thread never held longer than 50 ms while rows load, memory ≤ 300 MB.
#include "BenchEngine.h"
#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"
#include "LargeFleet.h"
#include "PeakMemory.h"

#include "ArchiveWindow.h"
#include "FleetArchive.h"
#include "FleetModel.h"
#include "FleetWindow.h"
#include "KeyArchive.h"
#include "OstrevikProgram.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kCranes = 100000;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Slot 0 holds SQLite and slot 1 PostgreSQL. Both benchmarks share them, so each fleet is filled
// once, by whichever asks first.
std::unique_ptr<Engine> g_engines[2];
ArchiveAddress g_addresses[2];

// Runs while the application object is being destroyed. Left to the destruction of globals, the
// engines would use Qt's SQL classes to drop their database after the application had gone.
void ReleaseFleets()
{
    for (auto &engine : g_engines)
        engine.reset();
}

const ArchiveAddress &LargeFleet(bool postgres)
{
    const int e = postgres ? 1 : 0;
    if (!g_engines[e]) {
        // Holds only for the first engine made, so the routine is registered once: the second
        // engine finds the other slot filled.
        if (!g_engines[1 - e])
            qAddPostRoutine(ReleaseFleets);
        g_engines[e] = std::make_unique<Engine>(postgres);
        g_addresses[e] = g_engines[e]->fresh();
        KeyArchive archive(g_addresses[e]);
        FillLargeFleet(archive, kCranes, postgres);
    }
    return g_addresses[e];
}

// Runs the events until `done`, and tells how long it took and the longest that one turn
// of the event loop held the GUI thread.
std::pair<double, double> Until(const std::function<bool()> &done)
{
    const Clock::time_point start = Clock::now();
    Clock::duration held{};
    while (!done()) {
        const Clock::time_point turn = Clock::now();
        // The 5 ms bound cannot interrupt a handler, so one that runs for 80 ms gives a turn of at
        // least 80 ms. Short events handled in the same turn are counted together.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        held = std::max(held, Clock::now() - turn);
        // Giving up after five minutes is not reported, so the caller has to check for itself that
        // `done` was reached.
        if (Clock::now() - start > std::chrono::minutes(5))
            break;
    }
    return {Milliseconds(Clock::now() - start), Milliseconds(held)};
}

// Adds a pass through the event loop to the step itself, so that repaints and other events the
// step has posted count towards its time.
double Timed(const std::function<void()> &step)
{
    const Clock::time_point start = Clock::now();
    step();
    QCoreApplication::processEvents();
    return Milliseconds(Clock::now() - start);
}

// One run each on SQLite and on PostgreSQL: the fleet is made once, its figures are seconds.
void OnceOnEachEngine(benchmark::internal::Benchmark *b)
{
    // Argument 0 is SQLite and 1 is PostgreSQL. Real time is used because waiting for the server
    // would be missing from the CPU time.
    b->Arg(0)
        ->Arg(1)
        ->ArgName("postgres")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
}

// The archive's own calls of `ostrevik-dump archive list` and `archive fleet`, opening
// included.
void BM_ArchiveListAndFleet(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    // Called before the loop, which keeps the making of the fleet out of the measured time.
    const ArchiveAddress &address = LargeFleet(postgres);
    double list = 0.0;
    double fleet = 0.0;
    for (auto _ : state) {
        list = Timed([&] {
            const KeyArchive archive(address);
            if (archive.cranes().size() != kCranes)
                state.SkipWithError("not every crane listed");
        });
        // Opens the archive again instead of sharing the one above, so each of the two figures
        // carries its own opening.
        fleet = Timed([&] {
            const KeyArchive archive(address);
            int rows = 0;
            ForEachFleetRow(archive, std::nullopt, [&rows](const ostrevik::FleetRow &row) {
                benchmark::DoNotOptimize(&row);
                ++rows;
            });
            if (rows != kCranes)
                state.SkipWithError("not every crane assessed");
        });
    }
    state.counters["list_ms"] = list;
    state.counters["fleet_ms"] = fleet;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ArchiveListAndFleet)->Apply(OnceOnEachEngine);

void BM_WindowsFromTheMenu(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    // Has to be set before the program is built in the loop, so that it opens the large fleet.
    qputenv("OSTREVIK_ARCHIVE", LargeFleet(postgres).text().toUtf8());
    // The three fakes are declared ahead of the program, so they outlive the one built in the
    // loop.
    FakeMessageService messages;
    FakeFileDialogService dialogs;
    FakePrintDialogService printDialogs;
    // Placed after the fleet is made and before the program is built, so that the peak is the
    // program's and not that of the filling.
    RestartPeak();
    for (auto _ : state) {
        OstrevikProgram program{{messages, dialogs, printDialogs}};
        program.show();
        QCoreApplication::processEvents();
        const QAbstractItemModel &cranes =
            *program.archiveWindow.findChild<QTableView *>(QStringLiteral("cranesGrid"))->model();
        program.archiveAction->trigger();
        const auto [archiveShown, archiveHeld] =
            Until([&] { return cranes.rowCount() == kCranes; });
        auto *craneFilter =
            program.archiveWindow.findChild<QLineEdit *>(QStringLiteral("craneFilterEdit"));
        auto *cranesGrid =
            program.archiveWindow.findChild<QTableView *>(QStringLiteral("cranesGrid"));
        double archiveWorst = 0.0;
        // "Объект 3" is the site of the copied cranes whose number ends in 3, which are 9,996 of
        // the 99,960 copies.
        for (const char *text : {"1", "12", "123", "", "Объект 3", ""})
            archiveWorst = std::max(archiveWorst,
                                    Timed([&] { craneFilter->setText(QString::fromUtf8(text)); }));
        // Each call differs from the one before it in column or order, so none repeats the sort
        // just made.
        for (const int c : {0, 2, 4, 6})
            for (const Qt::SortOrder o : {Qt::DescendingOrder, Qt::AscendingOrder})
                archiveWorst =
                    std::max(archiveWorst, Timed([&] { cranesGrid->sortByColumn(c, o); }));

        program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))->trigger();
        // Waits for the window and for the full row count, as a visible window may still be
        // loading its rows.
        const auto [fleetShown, fleetHeld] = Until([&] {
            return program.fleetWindow.isVisible() &&
                   program.fleetWindow.model().rowCount() == kCranes;
        });
        auto *table = program.fleetWindow.findChild<QTableView *>(QStringLiteral("fleetTable"));
        auto *filter = program.fleetWindow.findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        auto *states = program.fleetWindow.findChild<QComboBox *>(QStringLiteral("stateBox"));
        double sortWorst = 0.0;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            for (const Qt::SortOrder o : {Qt::DescendingOrder, Qt::AscendingOrder})
                sortWorst = std::max(sortWorst, Timed([&] { table->sortByColumn(c, o); }));
        double filterWorst = 0.0;
        // Copied cranes are named "Кран " and a number, so the first five texts fit the names of
        // all 99,960 copies and the digits then narrow them. "объект 3" differs in case from the
        // stored site names.
        for (const char *text :
             {"К", "Кр", "Кра", "Кран", "Кран ", "Кран 1", "Кран 12", "", "объект 3", ""})
            filterWorst =
                std::max(filterWorst, Timed([&] { filter->setText(QString::fromUtf8(text)); }));
        double stateWorst = 0.0;
        // The remainder takes the list round to its start: with four entries the indexes are 1, 2,
        // 3, 0. Starting at 1 makes the first choice a real change when entry 0 is current.
        for (int s = 1; s <= states->count(); ++s)
            stateWorst =
                std::max(stateWorst, Timed([&] { states->setCurrentIndex(s % states->count()); }));
        state.counters["archive_shown_ms"] = archiveShown;
        state.counters["archive_held_ms"] = archiveHeld;
        state.counters["archive_filter_sort_worst_ms"] = archiveWorst;
        state.counters["fleet_shown_ms"] = fleetShown;
        state.counters["fleet_held_ms"] = fleetHeld;
        state.counters["fleet_sort_worst_ms"] = sortWorst;
        state.counters["fleet_filter_worst_ms"] = filterWorst;
        state.counters["fleet_state_worst_ms"] = stateWorst;
        // Entry 0 is left out of this count, though choosing it is timed above.
        state.counters["states"] = states->count() - 1;
        // Also catches an Until() that gave up, whose times would otherwise pass for real figures.
        if (cranes.rowCount() != kCranes || program.fleetWindow.model().rowCount() != kCranes)
            state.SkipWithError("not every crane shown");
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_WindowsFromTheMenu)->Apply(OnceOnEachEngine);

} // namespace
