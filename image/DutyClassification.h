#pragma once

#include "LongTermSummary.h"

#include <array>
#include <string>

namespace ostrevik
{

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
