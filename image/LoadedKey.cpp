/*
 * Turns a key image, from memory or from a file, into its decoded form. The summary feeds the duty
 * classes and both feed the summary table, so those steps must keep their order.
 */
#include "LoadedKey.h"

#include "RingOrder.h"

namespace ostrevik
{

std::string_view LoadFailureText(LoadFailure failure)
{
    return failure == LoadFailure::CannotOpen ? kCannotOpenMessage : kNotAKeyMessage;
}

LoadedKey LoadKey(const KeyImage &image, KeySource source, std::string_view decimalSeparator)
{
    LoadedKey key;
    key.image = image;
    key.source = std::move(source);
    key.valid = CheckImage(image);
    // An image that fails the check comes back with only its bytes and source set, so look at
    // valid before using the rest.
    if (!key.valid)
        return key;
    key.scales = DeriveWinchScales(image);
    key.summary = BuildSummary(image, decimalSeparator);
    key.duty = ClassifyDuty(key.summary);
    key.summaryTable = BuildSummaryTable(key.summary, key.duty);
    // Only the decoding copy is put in recording order: a save writes the bytes as read.
    key.records = UnrollRing(image);
    key.lastBlockIndex = LastBlockIndex(image);
    return key;
}

std::variant<LoadedKey, LoadFailure> LoadKeyFile(const std::filesystem::path &path,
                                                 std::string_view decimalSeparator)
{
    const std::optional<KeyImage> image = ReadImageFile(path);
    if (!image)
        return LoadFailure::CannotOpen;
    // u8string gives char8_t, which must be copied to become a plain UTF-8 std::string.
    const std::u8string name = path.u8string();
    LoadedKey key = LoadKey(*image, KeySource::file(std::string(name.begin(), name.end())),
                            decimalSeparator);
    // LoadKey reports a bad image by its flag; here that becomes a failure value.
    if (!key.valid)
        return LoadFailure::NotAKey;
    return key;
}

} // namespace ostrevik
