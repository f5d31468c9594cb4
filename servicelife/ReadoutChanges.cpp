/*
 * Compares two summaries of a crane and words the differences as notes. ReadoutChangeNotes folds
 * whatever CalibrationChanges finds into a single note, then adds at most one more for counters
 * that fell. The earlier summary must come first: swapped, ordinary growth would read as a drop.
 */
#include "ReadoutChanges.h"

#include "WinchCalibration.h"

namespace ostrevik
{

std::vector<CalibrationChange> CalibrationChanges(const LongTermSummary &earlier,
                                                  const LongTermSummary &later)
{
    std::vector<CalibrationChange> changes;
    for (std::size_t w = 0; w < 2; ++w) {
        const auto &before = earlier.winch[w].Calibration;
        const auto &after = later.winch[w].Calibration;
        // Decided per winch: one without a calibration on either side is skipped while the other
        // is still compared.
        if (!before || !after)
            continue;
        for (std::size_t i = 0; i < before->size(); ++i) {
            if ((*before)[i] != (*after)[i])
                changes.push_back({static_cast<int>(w) + 1, WinchCalibration::names()[i],
                                   (*before)[i], (*after)[i]});
        }
    }
    return changes;
}

std::vector<std::string> ReadoutChangeNotes(const LongTermSummary &earlier,
                                            const LongTermSummary &later)
{
    std::vector<std::string> notes;
    const std::vector<CalibrationChange> changes = CalibrationChanges(earlier, later);
    if (!changes.empty()) {
        std::string text = "юстировка изменена с прошлого считывания: ";
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const CalibrationChange &c = changes[i];
            text += (i == 0 ? "" : ", ") + c.name + " " + std::to_string(c.before) + " → " +
                    std::to_string(c.after) + " (лебёдка " + std::to_string(c.winch) + ")";
        }
        notes.push_back(std::move(text));
    }
    bool down = later.MotorMinutes < earlier.MotorMinutes;
    for (std::size_t w = 0; w < 2; ++w) {
        const WinchSummary &before = earlier.winch[w];
        const WinchSummary &after = later.winch[w];
        // Bands are compared singly because a total can hide a drop: 40 and 5 cycles becoming 10
        // and 90 raise the sum from 45 to 100, yet the first band fell. Equal counts are no drop,
        // so an idle crane gives no note.
        for (std::size_t band = 0; band < before.CycleCount.size(); ++band) {
            down = down || after.CycleCount[band] < before.CycleCount[band] ||
                   after.LoadMinutes[band] < before.LoadMinutes[band];
        }
    }
    if (down)
        notes.emplace_back(
            "счётчик уменьшился с прошлого считывания: ограничитель сброшен или заменён");
    return notes;
}

} // namespace ostrevik
