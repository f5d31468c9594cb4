#include "DecodedBlock.h"
#include "RingOrder.h"
#include "SummaryTable.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace ostrevik
{
namespace
{

KeyImage LoadSample()
{
    const std::optional<KeyImage> image = ReadImageFile(OSTREVIK_FULL_RING_SAMPLE);
    if (!image || !CheckImage(*image) || image->BlockCount() != kMaxRecords)
        throw std::runtime_error("the full-ring sample key is missing or not a full ring");
    return *image;
}

// What the main window does with a file, with every block decoded into its texts as a
// report of the whole range would.
void BM_LoadFlow(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<KeyImage> image = ReadImageFile(OSTREVIK_FULL_RING_SAMPLE);
        if (!image || !CheckImage(*image)) {
            state.SkipWithError("the sample key cannot be loaded");
            return;
        }
        const WinchScales scales = DeriveWinchScales(*image);
        const SummaryTable summary = BuildSummaryTable(*image, ".");
        benchmark::DoNotOptimize(summary.data());
        const KeyImage records = UnrollRing(*image);
        const std::int32_t last = LastBlockIndex(*image);
        for (int i = 0; i <= last; ++i) {
            const DecodedBlock block = DecodeBlock(records, scales, i);
            benchmark::DoNotOptimize(block.texts.data());
        }
    }
}
BENCHMARK(BM_LoadFlow)->Unit(benchmark::kMillisecond);

void BM_ReadAndCheck(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<KeyImage> image = ReadImageFile(OSTREVIK_FULL_RING_SAMPLE);
        benchmark::DoNotOptimize(image && CheckImage(*image));
    }
}
BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMicrosecond);

void BM_SummaryAndClassification(benchmark::State &state)
{
    const KeyImage image = LoadSample();
    for (auto _ : state) {
        const SummaryTable summary = BuildSummaryTable(image, ",");
        benchmark::DoNotOptimize(summary.data());
    }
}
BENCHMARK(BM_SummaryAndClassification)->Unit(benchmark::kMicrosecond);

void BM_UnrollRing(benchmark::State &state)
{
    const KeyImage image = LoadSample();
    for (auto _ : state) {
        const KeyImage records = UnrollRing(image);
        benchmark::DoNotOptimize(records.bytes().data());
    }
}
BENCHMARK(BM_UnrollRing)->Unit(benchmark::kMicrosecond);

// One block per iteration, walking through the whole ring.
void BM_DecodeBlock(benchmark::State &state)
{
    const KeyImage image = LoadSample();
    const WinchScales scales = DeriveWinchScales(image);
    const KeyImage records = UnrollRing(image);
    int index = 0;
    for (auto _ : state) {
        const DecodedBlock block = DecodeBlock(records, scales, index);
        benchmark::DoNotOptimize(block.texts.data());
        if (++index == kMaxRecords)
            index = 0;
    }
}
BENCHMARK(BM_DecodeBlock);

} // namespace
} // namespace ostrevik
