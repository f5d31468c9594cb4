#pragma once

#include "KeyImage.h"
#include "WinchScale.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevik
{

inline constexpr int kCalibrationValues = 9;

struct WinchCalibration {
    std::array<std::uint16_t, kCalibrationValues> values{};

    std::uint16_t TM_T_NULL() const { return values[0]; }
    std::uint16_t TM_T_TWO() const { return values[1]; }
    std::uint16_t TM_G_TWO() const { return values[3]; }
    std::uint16_t TM_G_NOM() const { return values[5]; }
    std::uint16_t TM_KR_PLSPST() const { return values[7]; }

    static const std::array<const char *, kCalibrationValues> &names();
};

// winch 1 or 2
WinchCalibration ReadCalibration(const KeyImage &image, int winch);

// Sensor counts per unit of load after the reeving ratio; throws FloatingPointError.
float SensorScale(const KeyImage &image, const WinchScale &scale, int winch);

struct CalibrationRow {
    std::string name;
    std::string winch1;
    std::string winch2;
};

// The nine rows of the calibration window.
std::array<CalibrationRow, kCalibrationValues> CalibrationTable(const KeyImage &image);

} // namespace ostrevik
