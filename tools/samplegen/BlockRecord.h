#pragma once

#include "KeyImage.h"

#include <cstddef>
#include <cstdint>

namespace ostrevik::samplegen
{

// The fields of one operational record in their stored order, as the sample keys and the
// tests write them.
struct BlockRecord {
    std::uint8_t day = 1, month = 1, hour = 0, minute = 0, second = 0;
    std::uint8_t periodHours = 0, periodMinutes = 0, periodSeconds = 0;
    std::uint16_t rawLoad = 0;
    std::uint8_t inputs = 0;
    std::uint8_t flags = 0;
};

// The 12 bytes of the record from image offset `offset` on, continuing at the first record
// byte after the last byte of the key, as the recorder's ring does.
void WriteBlockRecord(KeyImage &image, std::size_t offset, const BlockRecord &record);

} // namespace ostrevik::samplegen
