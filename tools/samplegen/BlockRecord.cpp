/*
 * Lays a record out as its stored bytes and copies them into a key image, wrapping inside the
 * record area.
 */
#include "BlockRecord.h"

namespace ostrevik::samplegen
{

void WriteBlockRecord(KeyImage &image, std::size_t offset, const BlockRecord &record)
{
    // The load goes low byte first: 0x1234 is stored as 34 12.
    const std::uint8_t bytes[kRecordSize] = {record.day,
                                             record.month,
                                             record.hour,
                                             record.minute,
                                             record.second,
                                             record.periodHours,
                                             record.periodMinutes,
                                             record.periodSeconds,
                                             static_cast<std::uint8_t>(record.rawLoad & 0xFF),
                                             static_cast<std::uint8_t>(record.rawLoad >> 8),
                                             record.inputs,
                                             record.flags};
    for (std::uint8_t b : bytes) {
        image.bytes()[offset] = b;
        // The offset must start below kImageSize. A record begun 5 bytes before the end puts its
        // other 7 from kHeaderSize on, leaving the header untouched.
        if (++offset == kImageSize)
            offset = kHeaderSize;
    }
}

} // namespace ostrevik::samplegen
