/*
 * Compares two readouts of one key and turns the outcome into labelled text rows. CompareReadouts
 * takes the counter differences and calibrations from the headers, then puts both record rings in
 * recording order and looks for the place where the earlier readout's newest records reappear in
 * the later one. ComparisonRows only formats that result, so it needs neither image. Counters that
 * went down are carried as resets through both stages, not as negative amounts.
 */
#include "ReadoutComparison.h"

#include "DecodedBlock.h"
#include "HeaderText.h"
#include "RingOrder.h"

#include <algorithm>
#include <cstring>

namespace ostrevik
{

namespace
{

// The values are unsigned, so subtracting after a reset would wrap to a huge number. 120 then 150
// gives 30 added; 150 then 20 sets wentBack and leaves added at 0.
CounterChange Change(std::uint32_t earlier, std::uint32_t later)
{
    CounterChange change{earlier, later, later < earlier, 0};
    if (!change.wentBack)
        change.added = later - earlier;
    return change;
}

// Compares the raw bytes of whole records, so a difference in any byte makes them distinct. The
// indexes are positions after the header; the caller passes unrolled images, where these follow
// recording order.
bool SameRecord(const KeyImage &a, int i, const KeyImage &b, int j)
{
    const auto offset = [](int index) {
        return kHeaderSize + kRecordSize * static_cast<std::size_t>(index);
    };
    return std::memcmp(a.bytes().data() + offset(i), b.bytes().data() + offset(j), kRecordSize) ==
           0;
}

// The first record of `later` that `earlier` does not end with: the latest position p at
// which the newest records of `earlier` reappear, as far back as both go, plus one; 0 when
// they do not.
int FirstNewRecord(const KeyImage &earlier, int earlierCount, const KeyImage &later, int laterCount)
{
    // Without this, the overlap below would be 0 and match at once at the last position, reporting
    // no new records when all of them are.
    if (earlierCount == 0)
        return 0;
    // Going from the newest position down makes the latest match win. With earlier A B C and later
    // B C D E, positions 3 and 2 fail; at position 1 the overlap is 2, C and B match, and 2 is
    // returned, so D and E are new. A is not needed, since the later readout no longer reaches
    // back to it.
    for (int p = laterCount - 1; p >= 0; --p) {
        const int overlap = std::min(p + 1, earlierCount);
        int j = 0;
        while (j < overlap && SameRecord(later, p - j, earlier, earlierCount - 1 - j))
            ++j;
        if (j == overlap)
            return p + 1;
    }
    return 0;
}

std::string ChangeText(const CounterChange &change, bool duration)
{
    const auto value = [duration](std::uint32_t v) {
        return duration ? MinutesAsHoursText(v) : std::to_string(v);
    };
    // Appended, not prefixed: MinGW's GCC 12 warns falsely (-Wrestrict) on a literal + string.
    std::string text = change.wentBack ? "сброс: " : "+";
    if (!change.wentBack)
        return text += value(change.added);
    return text += value(change.earlier) + " → " + value(change.later);
}

} // namespace

ReadoutComparison CompareReadouts(const KeyImage &earlier, const KeyImage &later)
{
    ReadoutComparison result;
    for (int winch = 1; winch <= 2; ++winch) {
        for (int band = 1; band <= kBandCount; ++band) {
            auto &cycles = result.cycles[static_cast<std::size_t>(winch - 1)];
            auto &minutes = result.loadMinutes[static_cast<std::size_t>(winch - 1)];
            cycles[static_cast<std::size_t>(band - 1)] =
                Change(earlier.CycleCount(winch, band), later.CycleCount(winch, band));
            // Durations are compared as total minutes, so going from 1:50 to 2:10 is 110 to 130,
            // an addition of 20.
            minutes[static_cast<std::size_t>(band - 1)] =
                Change(earlier.LoadTime(winch, band).totalMinutes(),
                       later.LoadTime(winch, band).totalMinutes());
        }
    }
    result.motorMinutes =
        Change(earlier.MotorHours().totalMinutes(), later.MotorHours().totalMinutes());
    // Any difference counts, including a value that went down, so this is not treated as a growing
    // counter.
    result.overloadBetween =
        earlier.OverloadMotorHour().totalMinutes() != later.OverloadMotorHour().totalMinutes();
    for (int winch = 1; winch <= 2; ++winch) {
        result.earlierCalibration[static_cast<std::size_t>(winch - 1)] =
            ReadCalibration(earlier, winch);
        result.laterCalibration[static_cast<std::size_t>(winch - 1)] =
            ReadCalibration(later, winch);
    }

    // Matching walks backwards through neighbouring records, which works only once both rings are
    // in recording order.
    const KeyImage earlierRecords = UnrollRing(earlier);
    const KeyImage laterRecords = UnrollRing(later);
    const int laterCount = BrowsableBlockCount(later);
    const int first =
        FirstNewRecord(earlierRecords, BrowsableBlockCount(earlier), laterRecords, laterCount);
    result.newRecordCount = laterCount - first;
    // With nothing new, firstNewRecord stays -1 and both dates stay empty, which also avoids
    // asking for a date at an index past the last record.
    if (result.newRecordCount > 0) {
        result.firstNewRecord = first;
        result.firstNewDate = BlockDateText(laterRecords, first);
        result.lastNewDate = BlockDateText(laterRecords, laterCount - 1);
    }
    return result;
}

std::vector<ComparisonRow> ComparisonRows(const ReadoutComparison &c)
{
    std::vector<ComparisonRow> rows;
    for (std::size_t i = 0; i < kCalibrationValues; ++i) {
        std::array<std::string, 2> texts;
        bool changed = false;
        for (std::size_t w = 0; w < 2; ++w) {
            const std::uint16_t before = c.earlierCalibration[w].values[i];
            const std::uint16_t after = c.laterCalibration[w].values[i];
            // Collected over both winches: one changed value is enough to show the row, and the
            // other winch then reads as unchanged.
            changed = changed || before != after;
            texts[w] = before == after ? "без изменений"
                                       : std::to_string(before) + " → " + std::to_string(after);
        }
        if (changed)
            rows.push_back({std::string("Юстировка ") + WinchCalibration::names()[i] + ":",
                            texts[0], texts[1]});
    }
    for (int band = 0; band < kBandCount; ++band) {
        const std::string q = std::string("Q") += std::to_string(band + 1);
        rows.push_back({"Добавлено циклов " + q + ":", ChangeText(c.cycles[0][band], false),
                        ChangeText(c.cycles[1][band], false)});
    }
    for (int band = 0; band < kBandCount; ++band) {
        const std::string q = std::string("Q") += std::to_string(band + 1);
        rows.push_back({"Добавлено время загрузки " + q + ":",
                        ChangeText(c.loadMinutes[0][band], true),
                        ChangeText(c.loadMinutes[1][band], true)});
    }
    // From here on the values belong to the whole crane, so they stand in the first column and the
    // second stays empty. These rows appear even when nothing was added.
    rows.push_back({"Добавлено моточасов:", ChangeText(c.motorMinutes, true), {}});
    rows.push_back({"Перегрузка между считываниями:", c.overloadBetween ? "Была" : "Нет", {}});
    rows.push_back({"Новых блоков:", std::to_string(c.newRecordCount), {}});
    rows.push_back({"Первый новый блок:", c.firstNewDate, {}});
    rows.push_back({"Последний новый блок:", c.lastNewDate, {}});
    return rows;
}

} // namespace ostrevik
