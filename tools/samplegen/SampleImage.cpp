/*
 * Lays a made-up crane history out as key memory. BuildSampleImage starts from erased bytes, fills
 * the header at fixed offsets, then replays the lifts in order into the ring behind it, so that
 * later ones land on top of earlier ones. Two-byte numbers go in low byte first through WriteU16,
 * which the other header writers build on.
 */
#include "SampleImage.h"

#include <algorithm>

namespace ostrevik::samplegen
{

namespace
{

constexpr std::size_t kRingBytes = kImageSize - kHeaderSize;

void WriteU16(KeyImage &image, std::size_t offset, std::uint32_t value)
{
    image.bytes()[offset] = static_cast<std::uint8_t>(value & 0xFF);
    image.bytes()[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Three bytes: whole hours, then the minutes left over; 135 minutes become 2, 0, 15.
void WriteHoursMinutes(KeyImage &image, std::size_t offset, std::uint32_t minutes)
{
    WriteU16(image, offset, minutes / 60);
    image.bytes()[offset + 2] = static_cast<std::uint8_t>(minutes % 60);
}

} // namespace

void WriteCalibration(KeyImage &image, int winch, const Calibration &values)
{
    // Nine two-byte values take 18 bytes, so winch 1 fills bytes 11 to 28 and winch 2 bytes 29 to
    // 46, ending just before RingStart at 47.
    const std::size_t base = winch == 1 ? 11 : 29;
    for (std::size_t i = 0; i < values.size(); ++i)
        WriteU16(image, base + 2 * i, values[i]);
}

KeyImage BuildSampleImage(const CraneHistory &history)
{
    KeyImage image;
    // Erased key memory reads 0xFF; the recorder overwrites it record by record.
    image.bytes().fill(0xFF);
    auto &b = image.bytes();
    b[0] = 0xAA;
    b[1] = 0x55;
    b[2] = 0x04;
    const auto &reading = history.readingTime();
    b[3] = reading[1];
    b[4] = reading[0];
    b[5] = reading[2];
    b[6] = reading[3];
    WriteU16(image, 7, history.limiterId());
    WriteU16(image, 9, history.installDate());
    WriteCalibration(image, 1, history.calibration()[0]);
    WriteCalibration(image, 2, history.calibration()[1]);
    WriteHoursMinutes(image, 51, history.motorMinutes());
    WriteHoursMinutes(image, 54, history.lastOverloadMotorMinutes());
    for (int winch = 1; winch <= 2; ++winch) {
        for (int band = 1; band <= kBandCount; ++band) {
            const std::size_t i = static_cast<std::size_t>(band - 1);
            WriteU16(image, (winch == 1 ? 57 : 82) + 2 * i, history.cycles(winch, band));
            WriteHoursMinutes(image, (winch == 1 ? 67 : 92) + 3 * i,
                              history.loadMinutes(winch, band));
        }
    }

    // Lift n went to ring byte 12 n; once the ring is full the oldest records are
    // overwritten and the newest kMaxRecords remain, the oldest at RingStart.
    const std::vector<Lift> &lifts = history.lifts();
    for (std::size_t n = 0; n < lifts.size(); ++n)
        WriteBlockRecord(image, kHeaderSize + (kRecordSize * n) % kRingBytes, lifts[n]);
    const std::size_t kept = std::min<std::size_t>(lifts.size(), kMaxRecords);
    // Stays 0 until the lifts outnumber kMaxRecords, so RingStart is then kHeaderSize, for an
    // empty history too; with three lifts too many it is 3, and RingStart lies 36 bytes further
    // on.
    const std::size_t oldest = lifts.size() - kept;
    WriteU16(image, 47, kHeaderSize + (kRecordSize * oldest) % kRingBytes);
    WriteU16(image, 49, kept);
    return image;
}

} // namespace ostrevik::samplegen
