#include "KeyImage.h"

#include <algorithm>
#include <fstream>

namespace ostrevik
{

namespace
{
constexpr std::size_t kCycleCountOffset[2] = {57, 82};
constexpr std::size_t kLoadTimeOffset[2] = {67, 92};
} // namespace

std::uint16_t KeyImage::CycleCount(int winch, int band) const
{
    return u16At(kCycleCountOffset[winch - 1] + 2 * static_cast<std::size_t>(band - 1));
}

HoursMinutes KeyImage::LoadTime(int winch, int band) const
{
    return hoursMinutesAt(kLoadTimeOffset[winch - 1] + 3 * static_cast<std::size_t>(band - 1));
}

KeyImage ImageFromBytes(std::span<const std::uint8_t> bytes)
{
    KeyImage image;
    const std::size_t n = std::min(bytes.size(), kImageSize);
    std::copy_n(bytes.begin(), n, image.bytes().begin());
    std::fill(image.bytes().begin() + static_cast<std::ptrdiff_t>(n), image.bytes().end(),
              kMissingByte);
    return image;
}

std::optional<KeyImage> ReadImageFile(const std::filesystem::path &path)
{
    // Only a regular file is a key image. A folder reads as nothing, and a named pipe with
    // no writer would hold the opening up for as long as nobody writes to it.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::array<std::uint8_t, kImageSize> buffer{};
    file.read(reinterpret_cast<char *>(buffer.data()), static_cast<std::streamsize>(kImageSize));
    if (file.bad())
        return std::nullopt;
    return ImageFromBytes(std::span(buffer.data(), static_cast<std::size_t>(file.gcount())));
}

bool HasSignature(const KeyImage &image)
{
    return image.byteAt(0) == 0xAA && image.byteAt(1) == 0x55;
}

bool CheckImage(const KeyImage &image)
{
    return HasSignature(image) && image.FormatVersion() == 0x04;
}

} // namespace ostrevik
