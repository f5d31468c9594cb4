#pragma once

#include "KeyImage.h"
#include "WinchCalibration.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrevik
{

// How one counter of the header moved from an earlier readout to a later one. A counter
// that went down was reset or belongs to a replaced limiter: it has no meaningful
// difference, and `added` is 0.
struct CounterChange {
    std::uint32_t earlier = 0;
    std::uint32_t later = 0;
    bool wentBack = false;
    std::uint32_t added = 0;
};

// What happened to a crane between two readouts of its key, from the header counters and
// the records of both.
struct ReadoutComparison {
    // [winch − 1][band − 1]
    std::array<std::array<CounterChange, kBandCount>, 2> cycles{};
    std::array<std::array<CounterChange, kBandCount>, 2> loadMinutes{};
    CounterChange motorMinutes;
    // The motor hour of the last overload changed: an overload was recorded in between.
    bool overloadBetween = false;
    // Records of the later readout that the earlier one does not hold, in recording order.
    int newRecordCount = 0;
    int firstNewRecord = -1; // index in the later readout's recording order
    std::string firstNewDate;
    std::string lastNewDate;
    // Each winch's calibration in both readouts, [winch − 1]: a value changed in between
    // was set anew on the limiter.
    std::array<WinchCalibration, 2> earlierCalibration{};
    std::array<WinchCalibration, 2> laterCalibration{};
};

// `earlier` and `later` are the bytes as read (a full ring is put in recording order here).
// The records the later key has in addition are those after the point where the earlier
// key's newest records reappear in it, matched by their 12 bytes; when they do not
// reappear (a reset, or a ring overwritten entirely since), every record of the later key
// counts as new.
ReadoutComparison CompareReadouts(const KeyImage &earlier, const KeyImage &later);

// One line of the comparison as the archive window and the dump tool show it.
struct ComparisonRow {
    std::string label;
    std::string winch1;
    std::string winch2; // empty where the row has no winch-2 value
};

// The comparison in lines: first every calibration value that changed ("Юстировка TM_G_NOM:",
// "10000 → 12000" under its winch, "без изменений" under the other), then cycles and load
// time added per band and winch, motor hours
// added, the overload, the new records. An added count is "+N", a duration "+HHHHH:MM";
// a counter that went back reads "сброс: A → B" with both values.
std::vector<ComparisonRow> ComparisonRows(const ReadoutComparison &comparison);

} // namespace ostrevik
