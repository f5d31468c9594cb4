#pragma once

#include "KeyImage.h"

#include <cstdint>

namespace ostrevik
{

// The records the viewer may show: the stored count, bounded to the records that fit.
int BrowsableBlockCount(const KeyImage &image);

// BrowsableBlockCount − 1; −1 for an empty record area.
std::int32_t LastBlockIndex(const KeyImage &image);

// A full ring (BlockCount 5452) in recording order, record 0 the one at RingStart.
// The header is kept; any other count gives the image unchanged. The bytes as read
// stay untouched, so a saved image is the file that was opened.
KeyImage UnrollRing(const KeyImage &image);

} // namespace ostrevik
