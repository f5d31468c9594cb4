#pragma once

#include "LongTermSummary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevik
{

// One calibration value of a winch that differs between two readouts of a crane.
struct CalibrationChange {
    int winch = 1;
    std::string name; // "TM_G_NOM", as the calibration window names it
    std::uint16_t before = 0;
    std::uint16_t after = 0;

    friend bool operator==(const CalibrationChange &, const CalibrationChange &) = default;
};

// Every calibration value that changed from `earlier` to `later`, winch 1 first; none when
// either summary does not hold its calibration.
std::vector<CalibrationChange> CalibrationChanges(const LongTermSummary &earlier,
                                                  const LongTermSummary &later);

// What an inspector must see first of a crane read again: a limiter whose calibration was
// changed since the earlier readout ("юстировка изменена с прошлого считывания: TM_G_NOM
// 10000 → 12000 (лебёдка 1)"), and a counter that went down, which only a limiter reset or
// replaced gives. Empty when neither.
std::vector<std::string> ReadoutChangeNotes(const LongTermSummary &earlier,
                                            const LongTermSummary &later);

} // namespace ostrevik
