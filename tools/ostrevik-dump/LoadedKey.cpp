/*
 * Turns a key file into the values the commands decode from. The scales, summary rows and unrolled
 * records all come from the one image read here.
 */
#include "LoadedKey.h"

#include "CommandError.h"
#include "RingOrder.h"

namespace ostrevik::dump
{

LoadedKey LoadKey(const std::filesystem::path &path, std::string_view decimalSeparator)
{
    std::optional<KeyImage> image = ReadImageFile(path);
    if (!image)
        throw CommandError(CommandError::kFileFailure, "Файл не удается открыть !");
    // The steps below interpret the image, so a wrong one has to be refused first.
    if (!CheckImage(*image))
        throw CommandError(CommandError::kFileFailure, "Файл не верный !");
    LoadedKey key;
    key.image = *image;
    key.scales = DeriveWinchScales(key.image);
    key.summary = BuildSummaryTable(key.image, decimalSeparator);
    key.records = UnrollRing(key.image);
    key.lastBlockIndex = LastBlockIndex(key.image);
    return key;
}

} // namespace ostrevik::dump
