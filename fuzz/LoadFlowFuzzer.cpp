// Whatever bytes a file holds, the load flow must neither crash nor read out of bounds:
// read, check, derive, summary, classification, ring order, the blocks the count allows and
// the calibration rows. Every block takes the same path through the decoder, so each run
// decodes a window of blocks the input picks, anywhere in the count: decoding all 5,452 of a
// full ring each time would hold the fuzzer to a hundred runs a second. The reports have a
// fuzzer of their own (ReportFuzzer.cpp) for the same reason.
//
// Input: the first block of the window (16 bits, taken modulo the block count), then the
// file's bytes.
#include "AnyKey.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "WinchDecoding.h"

#include "WinchCalibration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace ostrevik;

namespace
{

constexpr int kWindowBlocks = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(std::span(data, size));
    const unsigned first = input.u16();
    const LoadedKey key = LoadAnyBytes(input.rest());
    const WinchDecoding decoding(key);
    const int blocks = key.lastBlockIndex + 1;
    const int begin = blocks > 0 ? static_cast<int>(first % static_cast<unsigned>(blocks)) : 0;
    const int end = std::min(blocks, begin + kWindowBlocks);
    // The first block of a winch that cannot be decoded must fail; every later one fails the
    // same way, after reading the same two fields, and throwing costs the fuzzer dear.
    bool failureSeen[] = {false, false};
    for (int i = begin; i < end; ++i) {
        const int winch = decoding.winchOf(i);
        if (decoding.decodable(winch)) {
            for (const std::string &text : decoding.blockTexts(i))
                FUZZ_CHECK(!text.empty());
        } else if (!failureSeen[winch - 1]) {
            failureSeen[winch - 1] = true;
            FUZZ_CHECK(decoding.blockFails(i));
        }
    }
    for (const CalibrationRow &row : CalibrationTable(key.image))
        FUZZ_CHECK(!row.winch1.empty() && !row.winch2.empty());
    return 0;
}
