#pragma once

#include "LongTermSummary.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevik
{

// Lower bounds of the classes of use C1 to C9 (work cycles) and T1 to T9 (minutes under
// load); a value on a bound takes the class above it. Bound n is also the upper end of
// class n - 1.
inline constexpr std::array<std::uint32_t, 9> kCycleBounds = {
    16000, 32000, 63000, 125000, 250000, 500000, 1000000, 2000000, 4000000};
inline constexpr std::array<std::uint32_t, 9> kMinuteBounds = {
    12000, 24000, 48000, 96000, 192000, 378000, 750000, 1500000, 3000000};

// The group (1 to 8 in range) of a cell of the classification: the class of use 0..9 with
// the spectrum class 1..4, for the crane (C with Q) and a mechanism (T with L) alike.
constexpr int GroupOfCell(int useClass, int spectrumClass)
{
    return useClass + spectrumClass - 2;
}

struct DutyClassification {
    std::string CraneUseClass;
    std::string CraneSpectrumClass;
    std::string CraneGroupK;
    std::string CraneGroupA;
    std::string MechUseClass;
    std::string MechSpectrumClass;
    std::string MechGroup;

    std::string craneGroupText() const { return CraneGroupK + "(" + CraneGroupA + ")"; }
};

std::array<DutyClassification, 2> ClassifyDuty(const LongTermSummary &summary);

} // namespace ostrevik
