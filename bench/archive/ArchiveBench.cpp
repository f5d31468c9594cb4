// Targets: importing a key ≤ 5 ms on SQLite (about 1.3 ms), verifying 10,000 readouts (every
// image, every column derived from it, the audit log's chain) ≤ 5 s on SQLite and ≤ 10 s on
// PostgreSQL, listing a crane's 1,000 readouts ≤ 50 ms,
// opening an archived readout no slower than opening its file plus 5 ms, and the GUI thread
// never held longer than 50 ms by the archive: files opened while the archive's server is
// silent, 1,000 keys imported through the archive window.
#include "BenchEngine.h"
#include "ImageFiles.h"
#include "LongestStall.h"
#include "ProgramFixture.h"
#include "SilentServer.h"

#include "ArchiveFiles.h"
#include "KeyArchive.h"

#include "CraneHistory.h"
#include "SampleImage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kKeys = 1000;

// A thousand readouts of one crane over its life, each its own history, as files.
struct GeneratedKeys {
    QTemporaryDir folder;
    QStringList files;
    GeneratedKeys()
    {
        for (int i = 0; i < kKeys; ++i) {
            const auto kind = i % 10 == 0 ? ostrevik::samplegen::SampleKind::FullRing
                                          : ostrevik::samplegen::SampleKind::Partial;
            ostrevik::KeyImage key = ostrevik::samplegen::BuildSampleImage(
                ostrevik::samplegen::CraneHistory(kind, static_cast<std::uint32_t>(i)));
            // One limiter and installation: one crane.
            key.bytes()[7] = 0x39;
            key.bytes()[8] = 0x05;
            key.bytes()[9] = 0x34;
            key.bytes()[10] = 0x08;
            files.append(
                WriteImageFile(QDir(folder.path()), QStringLiteral("k%1.512").arg(i), key));
        }
    }
};

GeneratedKeys &Keys()
{
    static GeneratedKeys keys;
    return keys;
}

void BM_ImportThousandKeys(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    const QStringList &files = Keys().files;
    Engine engine(postgres);
    for (auto _ : state) {
        state.PauseTiming();
        KeyArchive archive(engine.fresh());
        state.ResumeTiming();
        const ImportCounts counts = ImportKeyFiles(archive, files);
        if (counts.added != kKeys)
            state.SkipWithError("not every key went in");
    }
    // items_per_second: keys imported a second.
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ImportThousandKeys)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("postgres")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One archive of the thousand readouts per engine, kept for the listing and opening runs.
KeyArchive &Filled(bool postgres)
{
    static std::unique_ptr<Engine> engines[2];
    static std::unique_ptr<KeyArchive> archives[2];
    std::unique_ptr<KeyArchive> &archive = archives[postgres ? 1 : 0];
    if (!archive) {
        engines[postgres ? 1 : 0] = std::make_unique<Engine>(postgres);
        archive = std::make_unique<KeyArchive>(engines[postgres ? 1 : 0]->fresh());
        ImportKeyFiles(*archive, Keys().files);
    }
    return *archive;
}

void BM_ListCraneReadouts(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    KeyArchive &archive = Filled(postgres);
    for (auto _ : state) {
        const auto readouts = archive.readouts(0x0539, 0x0834);
        if (readouts.size() != kKeys)
            state.SkipWithError("not every readout listed");
        benchmark::DoNotOptimize(readouts.data());
    }
}
BENCHMARK(BM_ListCraneReadouts)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("postgres")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VerifyTenThousandReadouts(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (Skipped(state, postgres))
        return;
    constexpr int kReadouts = 10000;
    Engine engine(postgres);
    KeyArchive archive(engine.fresh());
    // Ten cranes of a thousand readouts, each readout its own history.
    for (int i = 0; i < kReadouts; ++i) {
        ostrevik::KeyImage key =
            ostrevik::samplegen::BuildSampleImage(ostrevik::samplegen::CraneHistory(
                i % 10 == 0 ? ostrevik::samplegen::SampleKind::FullRing
                            : ostrevik::samplegen::SampleKind::Partial,
                static_cast<std::uint32_t>(i)));
        key.bytes()[7] = static_cast<std::uint8_t>(i % 10);
        archive.add(key, ReadoutOrigin::File, QStringLiteral("bench"));
    }
    for (auto _ : state) {
        const std::vector<DamagedReadout> damaged = archive.verify();
        const AuditCheck log = archive.checkAuditLog();
        if (!damaged.empty() || !log.problems.isEmpty() || log.head.count != kReadouts)
            state.SkipWithError("the archive did not verify whole");
    }
}
BENCHMARK(BM_VerifyTenThousandReadouts)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("postgres")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Range 0: from the file; 1: from the SQLite archive; 2: from the PostgreSQL archive.
void BM_OpenReadout(benchmark::State &state)
{
    const int from = static_cast<int>(state.range(0));
    if (Skipped(state, from == 2))
        return;
    ProgramFixture windows;
    TForm_Main &main = windows.program.Form_Main;
    const QString file = Keys().files[kKeys / 2];
    const std::optional<ostrevik::KeyImage> image =
        ostrevik::ReadImageFile(std::filesystem::path(file.toStdU16String()));
    KeyArchive *archive = from == 0 ? nullptr : &Filled(from == 2);
    const QString hash = KeyArchive::hashOf(*image);
    for (auto _ : state) {
        const bool loaded =
            archive ? main.openImage(*archive->image(hash),
                                     ostrevik::KeySource::archive("bench", hash.toStdString(), {}))
                    : main.openFile(file);
        if (!loaded)
            state.SkipWithError("the readout did not load");
    }
}
BENCHMARK(BM_OpenReadout)
    ->DenseRange(0, 2)
    ->ArgName("file_sqlite_postgres")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Three files opened 100 ms apart while the office is a loopback port that never answers,
// until the message that readouts wait for it; then the program ends with work still waiting.
void BM_GuiStallWithArchiveServerSilent(benchmark::State &state)
{
    const SilentServer server;
    const QStringList &files = Keys().files;
    for (auto _ : state) {
        qputenv("OSTREVIK_OFFICE", server.archiveAddress().toUtf8());
        auto windows = std::make_unique<ProgramFixture>();
        qunsetenv("OSTREVIK_OFFICE");
        windows->program.show();
        QElapsedTimer clock;
        clock.start();
        int opened = 0;
        const double stall = LongestStallMs([&] {
            if (opened < 3 && clock.elapsed() >= 100 * opened) {
                windows->dialogs.openAnswers.push_back(files[opened++]);
                windows->program.Form_Main.Button_LFile->click();
            }
            return opened == 3 && !windows->messages.messages.empty();
        });
        state.counters["longest_stall_ms"] = stall;
        state.counters["message_after_s"] = static_cast<double>(clock.elapsed()) / 1000.0;
        clock.restart();
        windows.reset();
        state.counters["exit_ms"] = static_cast<double>(clock.elapsed());
    }
}
BENCHMARK(BM_GuiStallWithArchiveServerSilent)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The archive window's "Импорт папки…" of the thousand keys into a new SQLite archive, up to
// its counts shown and the crane's readouts listed.
void BM_GuiStallWhileWindowImports(benchmark::State &state)
{
    const QStringList &files = Keys().files;
    const QString folder = QFileInfo(files.front()).path();
    for (auto _ : state) {
        ProgramFixture windows;
        windows.program.show();
        windows.program.archiveAction->trigger();
        const ArchiveWindow &archive = windows.program.archiveWindow;
        windows.dialogs.folderAnswers.push_back(folder);
        QElapsedTimer clock;
        clock.start();
        bool asked = false;
        const double stall = LongestStallMs([&] {
            if (!asked) {
                asked = true;
                archive.findChild<QPushButton *>(QStringLiteral("importButton"))->click();
            }
            return !windows.messages.messages.empty() && windows.program.recorder.pending() == 0;
        });
        state.counters["longest_stall_ms"] = stall;
        state.counters["import_s"] = static_cast<double>(clock.elapsed()) / 1000.0;
        if (archive.findChild<QTableWidget *>(QStringLiteral("readoutsGrid"))->rowCount() != kKeys)
            state.SkipWithError("not every readout listed");
    }
}
BENCHMARK(BM_GuiStallWhileWindowImports)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
