#pragma once

#include "BlockRecord.h"
#include "KeyImage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ostrevik::samplegen
{

enum class SampleKind { New, Partial, FullRing };

// One lift as the recorder keeps it: its block record, and what the history counts of it.
struct Lift : BlockRecord {
    int winch = 1;
    int band = 0;     // load band 1 to 5 the recorder counts the lift in; 0 for none
    int duration = 0; // the load period in seconds
};

using Calibration = std::array<std::uint16_t, 9>; // TM_T_NULL first

// A crane's working history from its installation to the reading of its key, made up
// from a seed: working days, lifts of both winches with loads over all bands, now and
// then an overload that trips the limiter, control events and sensor faults.
class CraneHistory
{
public:
    CraneHistory(SampleKind kind, std::uint32_t seed);

    const std::vector<Lift> &lifts() const { return m_lifts; }
    const std::array<Calibration, 2> &calibration() const { return m_calibration; }
    std::uint16_t limiterId() const { return m_limiterId; }
    std::uint16_t installDate() const { return m_installDate; }
    // day, month, hour, minute of the reading
    const std::array<std::uint8_t, 4> &readingTime() const { return m_readingTime; }
    std::uint32_t motorMinutes() const { return m_motorMinutes; }
    std::uint32_t lastOverloadMotorMinutes() const { return m_lastOverloadMotorMinutes; }
    // The header's counters over the whole history, winch 1 at [0], band 1 at [0].
    std::uint16_t cycles(int winch, int band) const { return m_cycles[winch - 1][band - 1]; }
    std::uint32_t loadMinutes(int winch, int band) const;

private:
    std::vector<Lift> m_lifts;
    std::array<Calibration, 2> m_calibration{};
    std::uint16_t m_limiterId = 0;
    std::uint16_t m_installDate = 0;
    std::array<std::uint8_t, 4> m_readingTime{};
    std::uint32_t m_motorMinutes = 0;
    std::uint32_t m_lastOverloadMotorMinutes = 0;
    std::array<std::array<std::uint16_t, ostrevik::kBandCount>, 2> m_cycles{};
    std::array<std::array<std::uint32_t, ostrevik::kBandCount>, 2> m_loadSeconds{};
};

} // namespace ostrevik::samplegen
