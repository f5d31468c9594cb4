// Whatever bytes a file holds, the load flow must neither crash nor read out of bounds:
// read, check, derive, summary, classification, ring order, every block the count
// allows and the calibration rows.
#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "RingOrder.h"
#include "SummaryTable.h"
#include "WinchCalibration.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace ostrevik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const KeyImage image = ImageFromBytes(std::span(data, size));
    if (!CheckImage(image))
        return 0;
    const WinchScales scales = DeriveWinchScales(image);
    const SummaryTable table = BuildSummaryTable(image, ",");
    const KeyImage records = UnrollRing(image);
    std::size_t length = table[0].winch1.size();
    for (int i = 0; i <= LastBlockIndex(image); ++i) {
        try {
            length += JoinBlockLine(DecodeBlock(records, scales, i).texts).size();
        } catch (const FloatingPointError &) {
        }
    }
    for (const CalibrationRow &row : CalibrationTable(image))
        length += row.winch1.size() + row.winch2.size();
    return length == 0 ? -1 : 0;
}
