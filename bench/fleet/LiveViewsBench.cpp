// Targets, with a service company's 100,000 cranes on PostgreSQL and 20 programs listening
// (19 `ostrevik-dump archive watch` beside the measured program): from the commit of a crane's
// new name on another connection to the name shown in the measured program's archive window
// and "Ресурс парка" ≤ 200 ms at the 99th percentile, and the GUI thread never held longer
// than 50 ms while the changes arrive.
#include "BenchEngine.h"
#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"
#include "LargeFleet.h"

#include "ArchiveGrid.h"
#include "FleetModel.h"
#include "KeyArchive.h"
#include "OstrevikProgram.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kCranes = 100000;
constexpr int kListeners = 19;
constexpr int kChanges = 300;
constexpr std::uint16_t kInstalled = 1201;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs the events until `done` or the limit, and tells the longest that one turn of the event
// loop held the GUI thread.
Clock::duration Until(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const Clock::time_point start = Clock::now();
    Clock::duration held{};
    while (!done() && Clock::now() - start < limit) {
        const Clock::time_point turn = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        held = std::max(held, Clock::now() - turn);
    }
    return held;
}

void BM_ChangeShownInAnotherProgram(benchmark::State &state)
{
    if (Skipped(state, true))
        return;
    Engine engine(true);
    const ArchiveAddress address = engine.fresh();
    {
        KeyArchive archive(address);
        FillLargeFleet(archive, kCranes, true);
    }
    std::vector<std::unique_ptr<QProcess>> listeners;
    for (int l = 0; l < kListeners; ++l) {
        auto &watch = listeners.emplace_back(std::make_unique<QProcess>());
        watch->setStandardOutputFile(QProcess::nullDevice());
        watch->start(QStringLiteral(OSTREVIK_DUMP_PATH),
                     {QStringLiteral("archive"), QStringLiteral("watch"),
                      QStringLiteral("--archive"), address.text()});
        watch->waitForStarted();
    }
    qputenv("OSTREVIK_ARCHIVE", address.text().toUtf8());
    FakeMessageService messages;
    FakeFileDialogService dialogs;
    FakePrintDialogService printDialogs;
    OstrevikProgram program{{messages, dialogs, printDialogs}};
    program.show();
    const QAbstractItemModel &cranes =
        *program.archiveWindow.findChild<QTableView *>(QStringLiteral("cranesGrid"))->model();
    program.archiveAction->trigger();
    Until([&] { return cranes.rowCount() == kCranes; }, std::chrono::seconds(300));
    program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))->trigger();
    const FleetModel &fleet = program.fleetWindow.model();
    Until([&] { return program.fleetWindow.isVisible() && fleet.rowCount() == kCranes; },
          std::chrono::seconds(300));
    Until([&] { return program.archiveWatch.isListening() && program.recorder.pending() == 0; },
          std::chrono::seconds(60));
    // The listening tools connected meanwhile; each change reaches them all.
    // Where each crane of limiters 0..65535 installed at 12-01 stands in the two lists: a
    // changed row keeps its place while they are sorted by limiter.
    const QString installed = ArchiveGrid::installDateText(kInstalled);
    std::map<int, int> archiveRow;
    for (int r = 0; r < cranes.rowCount(); ++r)
        if (cranes.index(r, 1).data().toString() == installed)
            archiveRow[cranes.index(r, 0).data().toInt()] = r;
    std::map<int, int> fleetRow;
    for (int r = 0; r < fleet.rowCount(); ++r)
        if (fleet.fleetRow(r).installDate == kInstalled)
            fleetRow[fleet.fleetRow(r).limiterId] = r;

    std::vector<double> latencies;
    double held = 0.0;
    int missed = 0;
    for (auto _ : state) {
        std::mt19937 random(20270101);
        std::uniform_int_distribution<int> limiter(0, 65535);
        for (int c = 0; c < kChanges; ++c) {
            int id = limiter(random);
            while (!archiveRow.contains(id) || !fleetRow.contains(id))
                id = limiter(random);
            const QString name = QStringLiteral("Живой %1").arg(c);
            // The commit on a connection of its own, on a thread of its own, as another
            // engineer's program makes it.
            std::atomic<bool> committed{false};
            Clock::time_point at;
            std::thread writer([&] {
                KeyArchive other(address);
                other.setCraneDetails(static_cast<std::uint16_t>(id), kInstalled,
                                      {name, QStringLiteral("Объект %1").arg(id % 10), {}});
                at = Clock::now();
                committed = true;
            });
            Clock::time_point shownInArchive{};
            Clock::time_point shownInFleet{};
            const int aRow = archiveRow[id];
            const int fRow = fleetRow[id];
            const Clock::duration turn = Until(
                [&] {
                    if (committed && shownInArchive == Clock::time_point{} &&
                        cranes.index(aRow, 2).data().toString() == name)
                        shownInArchive = Clock::now();
                    if (committed && shownInFleet == Clock::time_point{} &&
                        fleet.table().text(fRow, ostrevik::kFleetName) == name)
                        shownInFleet = Clock::now();
                    return shownInArchive != Clock::time_point{} &&
                           shownInFleet != Clock::time_point{};
                },
                std::chrono::seconds(10));
            writer.join();
            held = std::max(held, Milliseconds(turn));
            if (shownInArchive == Clock::time_point{} || shownInFleet == Clock::time_point{}) {
                ++missed;
                continue;
            }
            latencies.push_back(Milliseconds(std::max(shownInArchive, shownInFleet) - at));
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1,
                                        static_cast<std::size_t>(p * double(latencies.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
    state.counters["gui_held_ms"] = held;
    state.counters["changes"] = static_cast<double>(latencies.size());
    state.counters["listeners"] = kListeners + 1;
    if (missed > 0)
        state.SkipWithError("a change was never shown");
    for (auto &watch : listeners) {
        watch->kill();
        watch->waitForFinished();
    }
}
BENCHMARK(BM_ChangeShownInAnotherProgram)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
