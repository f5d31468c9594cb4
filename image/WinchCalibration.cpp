/*
 * Reads the nine 16-bit calibration values of a winch from the key image and derives from them the
 * sensor scale and the rows of the calibration window.
 */
#include "WinchCalibration.h"

#include "FloatingPointError.h"
#include "NumberText.h"

namespace ostrevik
{

namespace
{
// Nine values of two bytes take 18 bytes, so winch 1 fills bytes 11 to 28 and winch 2 follows at
// 29.
constexpr std::size_t kCalibrationOffset[2] = {11, 29};
}

// The order must match the indices used by the accessors of WinchCalibration.
const std::array<const char *, kCalibrationValues> &WinchCalibration::names()
{
    static const std::array<const char *, kCalibrationValues> n = {
        "TM_T_NULL", "TM_T_TWO", "TM_T_KOR",     "TM_G_TWO",    "TM_G_MIN",
        "TM_G_NOM",  "TM_G_MAX", "TM_KR_PLSPST", "TM_POINT_POZ"};
    return n;
}

WinchCalibration ReadCalibration(const KeyImage &image, int winch)
{
    WinchCalibration c;
    for (int i = 0; i < kCalibrationValues; ++i)
        c.values[i] = image.u16At(kCalibrationOffset[winch - 1] + 2 * static_cast<std::size_t>(i));
    return c;
}

float SensorScale(const KeyImage &image, const WinchScale &scale, int winch)
{
    const WinchCalibration c = ReadCalibration(image, winch);
    // Signed: a sensor calibrated the other way round still gives positive loads.
    const long double d =
        static_cast<long double>(std::int64_t{c.TM_T_TWO()} - std::int64_t{scale.ZeroPoint});
    // TM_T_TWO 3000, ZeroPoint 1000, TM_G_TWO 50 and ReevingRatio 4 give 2000 / 50 / 4 = 10.
    const long double perLoad = CheckedDivide(d, c.TM_G_TWO());
    return static_cast<float>(CheckedDivide(perLoad, scale.ReevingRatio));
}

std::array<CalibrationRow, kCalibrationValues> CalibrationTable(const KeyImage &image)
{
    const WinchCalibration w1 = ReadCalibration(image, 1);
    const WinchCalibration w2 = ReadCalibration(image, 2);
    std::array<CalibrationRow, kCalibrationValues> rows;
    for (int i = 0; i < kCalibrationValues; ++i)
        rows[i] = {WinchCalibration::names()[i], PadNumber(w1.values[i], 4),
                   PadNumber(w2.values[i], 4)};
    return rows;
}

} // namespace ostrevik
