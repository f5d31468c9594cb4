#pragma once

#include "KeyImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrevik
{

struct WinchSummary {
    std::array<std::uint16_t, kBandCount> CycleCount{};
    std::uint32_t TotalCycles = 0;
    float CharacteristicNumber = 0.0f;
    std::optional<float> Kp; // none without cycles
    std::array<std::uint32_t, kBandCount> LoadMinutes{};
    std::uint32_t TotalLoadMinutes = 0;
    std::optional<float> Km;           // none without load time
    std::uint16_t NominalCapacity = 0; // TM_G_NOM
    // The winch's nine calibration values, in the order of the calibration window; none when
    // read from a kept line written before they were kept.
    std::optional<std::array<std::uint16_t, 9>> Calibration;

    std::array<std::string, kBandCount> cycleTexts;
    std::string totalCyclesText;
    std::string characteristicText;
    std::string kpText;
    std::array<std::string, kBandCount> bandTimeTexts;
    std::string totalTimeText;
    std::string kmText;
    std::string reevingText;
    std::string capacityText;
};

struct LongTermSummary {
    std::array<WinchSummary, 2> winch; // winch 1 at [0]
    std::uint32_t MotorMinutes = 0;
    std::string installDateText;
    std::string readingTimeText;
    std::string blockCountText;
    std::string motorHoursText;
    std::string overloadText;
};

// Reads the image only; cannot fail.
LongTermSummary BuildSummary(const KeyImage &image, std::string_view decimalSeparator);

} // namespace ostrevik
