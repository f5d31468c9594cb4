#pragma once

#include "KeyImage.h"
#include "WinchScale.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevik
{

inline constexpr int kBlockRows = 10;

// The bits of a record's StatusFlags byte.
inline constexpr std::uint8_t kWinch2 = 0x40;
inline constexpr std::uint8_t kSensorFault = 0x20;
inline constexpr std::uint8_t kControlOccurred = 0x10;
inline constexpr std::uint8_t kLockOccurred = 0x08;
inline constexpr std::uint8_t kRelay2Protect = 0x04;
inline constexpr std::uint8_t kRelay1Protect = 0x01;

// The ten display texts of one record, in the row order of the block grid.
struct DecodedBlock {
    enum Row { Block, Date, Winch, Load, Period, Sensor, Control, Lock, Inputs, Relay };

    std::array<std::string, kBlockRows> texts;
    std::int32_t LoadPercent = 0;
    int WinchNumber = 1;
    bool RelayProtect = false; // the relay of the record's own winch

    const std::string &text(Row row) const { return texts[row]; }
    static const std::array<const char *, kBlockRows> &labels();
};

// Throws FloatingPointError for a zero divisor and std::out_of_range for an index
// outside 0..5451; no text is built when the load cannot be computed.
DecodedBlock DecodeBlock(const KeyImage &image, const WinchScales &scales, int index);

// The date text of a record ("dd-mm hh:mm:ss" of its first five bytes), as the block grid
// shows it; needs no calibration.
std::string BlockDateText(const KeyImage &image, int index);

// The line of the block-range report: the ten texts joined by two spaces.
std::string JoinBlockLine(const std::array<std::string, kBlockRows> &texts);

} // namespace ostrevik
