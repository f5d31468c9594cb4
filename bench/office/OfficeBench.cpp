// Target: 1,000 readouts waiting on a laptop delivered to the office (each whole in its own
// transaction, noted here as sent) ≤ 10 s on a local server that keeps its data (fsync on),
// and the GUI thread never held longer than 50 ms while the program's link delivers them.
#include "BenchEngine.h"
#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"
#include "LongestStall.h"
#include "TestPaths.h"

#include "KeyArchive.h"
#include "OfficeDelivery.h"
#include "OstrevikProgram.h"

#include "CraneHistory.h"
#include "SampleImage.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

constexpr int kReadouts = 1000;
constexpr const char *kServer = "OSTREVIK_BENCH_PG_FSYNC";

// A laptop's archive of a thousand readouts of one crane, none delivered yet.
struct WaitingArchive {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("laptop.sqlite"));
    WaitingArchive()
    {
        KeyArchive archive(ArchiveAddress::sqliteFile(path));
        for (int i = 0; i < kReadouts; ++i) {
            const auto kind = i % 10 == 0 ? ostrevik::samplegen::SampleKind::FullRing
                                          : ostrevik::samplegen::SampleKind::Partial;
            ostrevik::KeyImage key = ostrevik::samplegen::BuildSampleImage(
                ostrevik::samplegen::CraneHistory(kind, static_cast<std::uint32_t>(i)));
            key.bytes()[7] = 0x39;
            key.bytes()[8] = 0x05;
            archive.add(key, ReadoutOrigin::Device, QStringLiteral("/dev/ttyUSB0"));
        }
    }
};

bool Durable(const ArchiveAddress &office)
{
    KeyArchive archive(office);
    QSqlQuery fsync =
        archive.connection().prepared(QStringLiteral("SELECT current_setting('fsync')"));
    archive.connection().execute(fsync);
    return fsync.next() && fsync.value(0).toString() == QStringLiteral("on");
}

void BM_DeliverThousandReadouts(benchmark::State &state)
{
    if (qEnvironmentVariable(kServer).isEmpty()) {
        state.SkipWithError("OSTREVIK_BENCH_PG_FSYNC names no server");
        return;
    }
    static const WaitingArchive waiting;
    Engine engine(true, kServer);
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ArchiveAddress office = engine.fresh();
        if (!Durable(office)) {
            state.SkipWithError("the server does not keep its data (fsync off)");
            return;
        }
        const QString copy = waiting.folder.filePath(QStringLiteral("copy%1.sqlite").arg(++copies));
        QFile::copy(waiting.path, copy);
        KeyArchive local(ArchiveAddress::sqliteFile(copy));
        KeyArchive archive(office);
        state.ResumeTiming();
        const DeliveryReport report = OfficeDelivery(local, archive).deliver();
        if (report.delivered != kReadouts || report.waiting != 0)
            state.SkipWithError("not every readout was delivered");
    }
    // items_per_second: readouts delivered a second.
    state.SetItemsProcessed(state.iterations() * kReadouts);
}

} // namespace

BENCHMARK(BM_DeliverThousandReadouts)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program started on a copy of the laptop's archive with the office set, its archive window
// opened from the main window's menu as the link starts delivering, up to nothing waiting.
void BM_GuiStallWhileLinkDelivers(benchmark::State &state)
{
    if (qEnvironmentVariable(kServer).isEmpty()) {
        state.SkipWithError("OSTREVIK_BENCH_PG_FSYNC names no server");
        return;
    }
    static const WaitingArchive waiting;
    const QTemporaryDir home;
    UseTestPaths(home);
    Engine engine(true, kServer);
    double worstStall = 0;
    double longestDelivery = 0;
    int copies = 0;
    for (auto _ : state) {
        const ArchiveAddress office = engine.fresh();
        if (!Durable(office)) {
            state.SkipWithError("the server does not keep its data (fsync off)");
            return;
        }
        const QString copy =
            waiting.folder.filePath(QStringLiteral("program%1.sqlite").arg(++copies));
        QFile::copy(waiting.path, copy);
        qputenv("OSTREVIK_ARCHIVE", (QStringLiteral("sqlite:") + copy).toUtf8());
        qputenv("OSTREVIK_OFFICE", office.text().toUtf8());
        FakeMessageService messages;
        FakeFileDialogService dialogs;
        FakePrintDialogService printDialogs;
        QElapsedTimer clock;
        clock.start();
        OstrevikProgram program{{messages, dialogs, printDialogs}};
        program.show();
        const OfficeLink &link = program.office;
        bool opened = false;
        const double stall = LongestStallMs([&] {
            if (!opened) {
                opened = true;
                program.archiveAction->trigger();
            }
            return link.state().reach == OfficeLink::Reach::Reachable &&
                   link.state().waiting == 0 && !link.busy() && program.recorder.pending() == 0 &&
                   program.office.office().pending() == 0;
        });
        const double delivery = static_cast<double>(clock.elapsed()) / 1000.0;
        worstStall = std::max(worstStall, stall);
        longestDelivery = std::max(longestDelivery, delivery);
        KeyArchive local(ArchiveAddress::sqliteFile(copy));
        if (OfficeDelivery::waiting(local) != 0 || !messages.messages.empty())
            state.SkipWithError("not every readout was delivered");
    }
    qunsetenv("OSTREVIK_OFFICE");
    qunsetenv("OSTREVIK_ARCHIVE");
    state.counters["longest_stall_ms"] = worstStall;
    // From the program's start: its link starts delivering as it is built.
    state.counters["delivery_s"] = longestDelivery;
}
BENCHMARK(BM_GuiStallWhileLinkDelivers)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
