/*
 * Times the path from a key file to decoded block texts, first as a whole and then step by step.
 * The whole flow and the read-and-check run open the file in each iteration, so their figures
 * include file access. The other steps take their input from LoadSample before the timed loop and
 * measure computation alone. Results go through DoNotOptimize, which keeps the compiler from
 * dropping the work.
 */
#include "DecodedBlock.h"
#include "LoadedKey.h"
#include "RingOrder.h"
#include "SummaryTable.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <variant>

namespace ostrevik
{
namespace
{

// Throws unless the sample loads and its ring is full, since BM_DecodeBlock steps through
// kMaxRecords indices. The key is returned as a copy, because the variant holding it is local.
LoadedKey LoadSample()
{
    auto loaded = LoadKeyFile(OSTREVIK_FULL_RING_SAMPLE, ".");
    const LoadedKey *key = std::get_if<LoadedKey>(&loaded);
    if (!key || key->image.BlockCount() != kMaxRecords)
        throw std::runtime_error("the full-ring sample key is missing or not a full ring");
    return *key;
}

// What the main window does with a file, with every block decoded into its texts as a
// report of the whole range would.
void BM_LoadFlow(benchmark::State &state)
{
    for (auto _ : state) {
        const auto loaded = LoadKeyFile(OSTREVIK_FULL_RING_SAMPLE, ".");
        const LoadedKey *key = std::get_if<LoadedKey>(&loaded);
        if (!key) {
            state.SkipWithError("the sample key cannot be loaded");
            // SkipWithError does not leave the function, so without this return the null key would
            // be dereferenced below.
            return;
        }
        benchmark::DoNotOptimize(key->summaryTable.data());
        for (int i = 0; i <= key->lastBlockIndex; ++i) {
            const DecodedBlock block = DecodeBlock(key->records, key->scales, i);
            benchmark::DoNotOptimize(block.texts.data());
        }
    }
}
BENCHMARK(BM_LoadFlow)->Unit(benchmark::kMillisecond);

void BM_ReadAndCheck(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<KeyImage> image = ReadImageFile(OSTREVIK_FULL_RING_SAMPLE);
        // The && keeps CheckImage from being given an empty optional.
        benchmark::DoNotOptimize(image && CheckImage(*image));
    }
}
BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMicrosecond);

void BM_SummaryAndClassification(benchmark::State &state)
{
    const KeyImage image = LoadSample().image;
    for (auto _ : state) {
        const SummaryTable summary = BuildSummaryTable(image, ",");
        benchmark::DoNotOptimize(summary.data());
    }
}
BENCHMARK(BM_SummaryAndClassification)->Unit(benchmark::kMicrosecond);

void BM_UnrollRing(benchmark::State &state)
{
    const KeyImage image = LoadSample().image;
    for (auto _ : state) {
        const KeyImage records = UnrollRing(image);
        benchmark::DoNotOptimize(records.bytes().data());
    }
}
BENCHMARK(BM_UnrollRing)->Unit(benchmark::kMicrosecond);

// One block per iteration, walking through the whole ring.
void BM_DecodeBlock(benchmark::State &state)
{
    const LoadedKey key = LoadSample();
    int index = 0;
    for (auto _ : state) {
        const DecodedBlock block = DecodeBlock(key.records, key.scales, index);
        benchmark::DoNotOptimize(block.texts.data());
        // Wraps to 0 after kMaxRecords - 1, so the index stays inside the ring however many
        // iterations the library picks.
        if (++index == kMaxRecords)
            index = 0;
    }
}
BENCHMARK(BM_DecodeBlock);

} // namespace
} // namespace ostrevik
