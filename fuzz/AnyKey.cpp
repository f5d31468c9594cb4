/*
 * Loads arbitrary bytes as a key, checks that the result agrees with its image, and fills a
 * refused key by calling the decoders itself.
 */
#include "AnyKey.h"

#include "FuzzCheck.h"
#include "RingOrder.h"

namespace ostrevik
{

LoadedKey LoadAnyBytes(std::span<const std::uint8_t> bytes)
{
    const KeyImage image = ImageFromBytes(bytes);
    LoadedKey key = LoadKey(image, KeySource::file("fuzz input"), ",");
    FUZZ_CHECK(key.image == image);
    FUZZ_CHECK(key.source.kind == KeySource::Kind::File && key.source.place == "fuzz input");
    FUZZ_CHECK(key.valid == CheckImage(image));
    if (key.valid) {
        FUZZ_CHECK(key.lastBlockIndex == LastBlockIndex(image));
        return key;
    }
    FUZZ_CHECK(key.lastBlockIndex == -1);
    // The order matters: the duty is classified from the summary, and the table needs both. The
    // key still counts as not valid.
    key.scales = DeriveWinchScales(image);
    key.summary = BuildSummary(image, ",");
    key.duty = ClassifyDuty(key.summary);
    key.summaryTable = BuildSummaryTable(key.summary, key.duty);
    key.records = UnrollRing(image);
    key.lastBlockIndex = LastBlockIndex(image);
    return key;
}

} // namespace ostrevik
