#include "WinchScale.h"

namespace ostrevik
{

WinchScales DeriveWinchScales(const KeyImage &image)
{
    constexpr std::size_t base[2] = {11, 29};
    // The nearest extended-precision value to 0.01, as the recorder software held it.
    constexpr long double onePercent = 0.01L;
    WinchScales scales;
    for (int w = 0; w < 2; ++w) {
        scales[w].ZeroPoint = image.u16At(base[w]);
        scales[w].ReevingRatio = image.u16At(base[w] + 14);
        scales[w].PercentUnit =
            static_cast<float>(static_cast<long double>(image.u16At(base[w] + 10)) * onePercent);
    }
    return scales;
}

} // namespace ostrevik
