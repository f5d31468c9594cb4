#include "RingOrder.h"

#include <algorithm>

namespace ostrevik
{

int BrowsableBlockCount(const KeyImage &image)
{
    return std::min<int>(image.BlockCount(), kMaxRecords);
}

std::int32_t LastBlockIndex(const KeyImage &image)
{
    return BrowsableBlockCount(image) - 1;
}

KeyImage UnrollRing(const KeyImage &image)
{
    if (image.BlockCount() != kMaxRecords)
        return image;
    KeyImage unrolled = image;
    const auto &src = image.bytes();
    auto &dst = unrolled.bytes();
    // The ring continues at the first record byte after the last byte of the key; a
    // start inside the header is taken as the recorder wrote it.
    const std::size_t start = image.RingStart();
    const std::size_t ringBytes = kImageSize - kHeaderSize;
    const std::size_t head = std::min(kImageSize - start, ringBytes);
    const auto out = std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(start), head,
                                 dst.begin() + static_cast<std::ptrdiff_t>(kHeaderSize));
    std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(kHeaderSize), ringBytes - head, out);
    return unrolled;
}

} // namespace ostrevik
