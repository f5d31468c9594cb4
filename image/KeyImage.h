#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace ostrevik
{

// Layout of the recorder key memory.
inline constexpr std::size_t kImageSize = 65536;
inline constexpr std::size_t kHeaderSize = 107;
inline constexpr std::size_t kRecordSize = 12;
// The record area holds 5452 whole records; its last five bytes complete none.
inline constexpr int kMaxRecords = 5452;
// What a byte of the image holds that nothing gave: a read past the end of a short file,
// a page a key read did not transfer.
inline constexpr std::uint8_t kMissingByte = 0xFF;
// The load bands the recorder counts cycles and load times in, Q1 to Q5.
inline constexpr int kBandCount = 5;

// A duration of the header: hours (16 bits) and a minutes byte.
struct HoursMinutes {
    std::uint16_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint32_t totalMinutes() const { return std::uint32_t{hours} * 60u + minutes; }
};

// The 65,536 bytes of a key, exactly as the key memory and a .512 file hold them.
// Header fields are read from the bytes each time they are asked for.
class KeyImage
{
public:
    using Bytes = std::array<std::uint8_t, kImageSize>;

    KeyImage() { m_bytes.fill(0); }

    Bytes &bytes() { return m_bytes; }
    const Bytes &bytes() const { return m_bytes; }
    std::span<const std::uint8_t, kImageSize> view() const { return m_bytes; }

    std::uint8_t byteAt(std::size_t offset) const { return m_bytes[offset]; }
    std::uint16_t u16At(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    HoursMinutes hoursMinutesAt(std::size_t offset) const
    {
        return {u16At(offset), m_bytes[offset + 2]};
    }

    std::uint8_t FormatVersion() const { return m_bytes[2]; }
    std::uint16_t LimiterId() const { return u16At(7); }
    std::uint16_t InstallDate() const { return u16At(9); }
    std::uint16_t RingStart() const { return u16At(47); }
    std::uint16_t BlockCount() const { return u16At(49); }
    HoursMinutes MotorHours() const { return hoursMinutesAt(51); }
    HoursMinutes OverloadMotorHour() const { return hoursMinutesAt(54); }
    // winch 1 or 2, band 1 to kBandCount
    std::uint16_t CycleCount(int winch, int band) const;
    HoursMinutes LoadTime(int winch, int band) const;

    friend bool operator==(const KeyImage &, const KeyImage &) = default;

private:
    Bytes m_bytes;
};

// Reads a .512 file: the first 65,536 bytes, a shorter file padded with 0xFF.
// Empty when the file cannot be opened or read.
std::optional<KeyImage> ReadImageFile(const std::filesystem::path &path);

// The image from bytes already in memory, padded or cut as a file would be.
KeyImage ImageFromBytes(std::span<const std::uint8_t> bytes);

// Signature AA 55 and format version 4; looks at bytes 0 to 2 only.
bool CheckImage(const KeyImage &image);

// The first page of a key carries the signature; the version is checked only on load.
bool HasSignature(const KeyImage &image);

} // namespace ostrevik
