#include "RingOrder.h"

#include <algorithm>

namespace ostrevik {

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
    std::size_t s = image.RingStart();
    for (std::size_t k = kHeaderSize; k < kImageSize; ++k) {
        dst[k] = src[s];
        if (++s == kImageSize)
            s = kHeaderSize;
    }
    return unrolled;
}

} // namespace ostrevik
