#include "DutyClassification.h"

#include <cstdint>
#include <optional>

namespace ostrevik
{

namespace
{

// The top class takes its bound too.
int UseDigit(std::uint32_t total, const std::array<std::uint32_t, 9> &bounds)
{
    int digit = 0;
    while (digit < 9 && total >= bounds[digit])
        ++digit;
    return digit;
}

// 4, 3 or 2 for a factor at or above 0.5, 0.25 or 0.125; 1 below.
int SpectrumDigit(float k)
{
    if (k >= 0.5f)
        return 4;
    if (k >= 0.25f)
        return 3;
    if (k >= 0.125f)
        return 2;
    return 1;
}

// Q0..Q4 for the crane, which has a class below Q1: its bound 0.063 is a double,
// compared with Kp widened. A winch without cycles takes the lowest class.
int CraneSpectrumDigit(std::optional<float> kp)
{
    if (!kp)
        return 0;
    const int digit = SpectrumDigit(*kp);
    return digit == 1 && static_cast<double>(*kp) < 0.063 ? 0 : digit;
}

// L1..L4 for the mechanism; no load time gives L1.
int MechSpectrumDigit(std::optional<float> km)
{
    return km ? SpectrumDigit(*km) : 1;
}

std::string Digit(char prefix, int digit)
{
    return std::string{prefix, static_cast<char>('0' + digit)};
}

} // namespace

std::array<DutyClassification, 2> ClassifyDuty(const LongTermSummary &summary)
{
    std::array<DutyClassification, 2> duty;
    for (int w = 0; w < 2; ++w) {
        const WinchSummary &s = summary.winch[w];
        DutyClassification &d = duty[w];

        const int q = CraneSpectrumDigit(s.Kp);
        const int c = UseDigit(s.TotalCycles, kCycleBounds);
        d.CraneSpectrumClass = Digit('Q', q);
        d.CraneUseClass = Digit('C', c);
        const int sc = GroupOfCell(c, q);
        d.CraneGroupK = sc >= 1 && sc <= 8 ? std::to_string(sc) + "K"
                        : sc == 0          ? "1K"
                        : sc == 9          ? "8K"
                                           : "--";
        d.CraneGroupA = q != 0 && sc >= 1 && sc <= 8 ? Digit('A', sc) : "--";

        const int l = MechSpectrumDigit(s.Km);
        const int t = UseDigit(s.TotalLoadMinutes, kMinuteBounds);
        d.MechSpectrumClass = Digit('L', l);
        d.MechUseClass = Digit('T', t);
        const int sm = GroupOfCell(t, l);
        d.MechGroup = sm >= 1 && sm <= 8 ? Digit('M', sm) : "--";
    }
    return duty;
}

} // namespace ostrevik
