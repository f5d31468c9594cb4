#include "WinchScale.h"

#include "WinchCalibration.h"

namespace ostrevik
{

WinchScales DeriveWinchScales(const KeyImage &image)
{
    // The nearest extended-precision value to 0.01, as the recorder software held it.
    constexpr long double onePercent = 0.01L;
    WinchScales scales;
    for (int w = 0; w < 2; ++w) {
        const WinchCalibration calibration = ReadCalibration(image, w + 1);
        scales[w].ZeroPoint = calibration.TM_T_NULL();
        scales[w].ReevingRatio = calibration.TM_KR_PLSPST();
        scales[w].PercentUnit =
            static_cast<float>(static_cast<long double>(calibration.TM_G_NOM()) * onePercent);
    }
    return scales;
}

} // namespace ostrevik
