/*
 * Turns the counters of a key image into the long-term figures of both winches and the texts shown
 * for them. BuildSummary runs SummariseWinch for winch 1 and winch 2, then adds the fields that
 * belong to the key as a whole. Each winch keeps its numbers beside their texts, so a later
 * calculation can use the values and not the shortened text. The image is only read.
 */
#include "LongTermSummary.h"

#include "HeaderText.h"
#include "NumberText.h"
#include "WinchCalibration.h"

namespace ostrevik
{

namespace
{

// Cubes of the bands' upper limits (band 5 counted at 125 %), exact in single precision.
constexpr std::array<float, kBandCount> kBandWeight = {0.015625f, 0.125f, 0.421875f, 1.0f,
                                                       1.953125f};

// Adds up in long double and narrows to float once at the end, so no band's product is rounded to
// single precision on the way. Cycle counts of 0, 80, 0, 20, 0 give 80 * 0.125 + 20 * 1.0 = 30.
template <typename T> float WeightedSum(const std::array<T, kBandCount> &values)
{
    long double sum = 0.0L;
    for (int b = 0; b < kBandCount; ++b)
        sum += static_cast<long double>(values[b]) * static_cast<long double>(kBandWeight[b]);
    return static_cast<float>(sum);
}

std::optional<float> Factor(float weightedSum, std::uint32_t total)
{
    // A total of zero has no quotient; the empty result keeps "no factor" apart from a factor of
    // 0.
    if (total == 0)
        return std::nullopt;
    return static_cast<float>(static_cast<long double>(weightedSum) /
                              static_cast<long double>(total));
}

WinchSummary SummariseWinch(const KeyImage &image, int winch, std::string_view separator)
{
    WinchSummary s;
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    for (int b = 0; b < kBandCount; ++b) {
        s.CycleCount[b] = image.CycleCount(winch, b + 1);
        s.TotalCycles += s.CycleCount[b];
        s.cycleTexts[b] = PadNumber(s.CycleCount[b], 5);

        const HoursMinutes time = image.LoadTime(winch, b + 1);
        s.LoadMinutes[b] = time.totalMinutes();
        s.TotalLoadMinutes += s.LoadMinutes[b];
        s.bandTimeTexts[b] = DurationText(time);
        // Hours and minutes are summed apart and carried only in totalTimeText: 5 h and 118 min
        // become 6 h 58 min.
        hours += time.hours;
        minutes += time.minutes;
    }
    s.CharacteristicNumber = WeightedSum(s.CycleCount);
    // A weighted sum of 30 over 100 cycles gives a Kp of 0.3.
    s.Kp = Factor(s.CharacteristicNumber, s.TotalCycles);
    s.Km = Factor(WeightedSum(s.LoadMinutes), s.TotalLoadMinutes);

    // A winch without cycles or load time has no factor; it reads as 0.
    s.totalCyclesText = PadNumber(s.TotalCycles, 5);
    s.characteristicText = FactorText(s.CharacteristicNumber, separator);
    s.kpText = FactorText(s.Kp.value_or(0.0f), separator);
    s.kmText = FactorText(s.Km.value_or(0.0f), separator);
    s.totalTimeText = DurationText(hours + minutes / 60, minutes % 60);

    const WinchCalibration calibration = ReadCalibration(image, winch);
    s.reevingText = std::to_string(calibration.TM_KR_PLSPST());
    s.NominalCapacity = calibration.TM_G_NOM();
    s.Calibration = calibration.values;
    s.capacityText = std::to_string(s.NominalCapacity);
    return s;
}

} // namespace

LongTermSummary BuildSummary(const KeyImage &image, std::string_view decimalSeparator)
{
    LongTermSummary summary;
    for (int w = 0; w < 2; ++w)
        summary.winch[w] = SummariseWinch(image, w + 1, decimalSeparator);

    summary.installDateText = InstallDateText(image.InstallDate());
    summary.readingTimeText = ReadingTimeText(image);
    summary.blockCountText = PadNumber(image.BlockCount(), 4);
    summary.MotorMinutes = image.MotorHours().totalMinutes();
    summary.motorHoursText = DurationText(image.MotorHours());
    summary.overloadText = DurationText(image.OverloadMotorHour());
    return summary;
}

} // namespace ostrevik
