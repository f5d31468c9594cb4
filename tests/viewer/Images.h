#pragma once

#include "ImageBuilder.h"

// Crafted keys for the window tests: every record tells its own slot by its date, time
// and load, so a shown block can be told from any other.
inline ostrevik::testing::ImageBuilder KeyWithBlocks(int count, int slots = -1)
{
    ostrevik::testing::ImageBuilder builder;
    builder.blockCount(static_cast<std::uint16_t>(count));
    builder.cycles(1, {11, 22, 33, 44, 55}).cycles(2, {5, 4, 3, 2, 1});
    builder.loadTime(1, 1, 12, 30).loadTime(2, 3, 7, 5);
    const int filled = slots < 0 ? std::min(count, ostrevik::kMaxRecords) : slots;
    for (int i = 0; i < filled; ++i) {
        ostrevik::testing::Record r;
        r.day = static_cast<std::uint8_t>(1 + i % 28);
        r.month = static_cast<std::uint8_t>(1 + (i / 28) % 12);
        r.hour = static_cast<std::uint8_t>(i / 60 % 24);
        r.minute = static_cast<std::uint8_t>(i % 60);
        r.rawLoad = static_cast<std::uint16_t>(1000 + (i % 50) * 10);
        r.flags = static_cast<std::uint8_t>(i % 2 ? 0x40 : 0);
        builder.record(i, r);
    }
    return builder;
}
