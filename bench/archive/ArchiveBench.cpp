// Targets: importing a key ≤ 5 ms on SQLite, listing a crane's 1,000 readouts ≤ 50 ms,
// opening an archived readout no slower than opening its file plus 5 ms.
#include "BenchEngine.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"

#include "ArchiveFiles.h"
#include "KeyArchive.h"

#include "CraneHistory.h"
#include "SampleImage.h"

#include <QCoreApplication>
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

} // namespace
