/*
 * Copies the cycle counts and load minutes of both winches from a key image into zero-based
 * arrays, while the image numbers winches and bands from 1.
 */
#include "BandLoads.h"

namespace ostrevik
{

BandLoads BuildBandLoads(const KeyImage &image)
{
    BandLoads spectrum;
    for (int winch = 1; winch <= 2; ++winch) {
        for (int band = 1; band <= kBandCount; ++band) {
            const std::size_t w = static_cast<std::size_t>(winch - 1);
            const std::size_t b = static_cast<std::size_t>(band - 1);
            spectrum.cycles[w][b] = image.CycleCount(winch, band);
            spectrum.minutes[w][b] = image.LoadTime(winch, band).totalMinutes();
        }
    }
    return spectrum;
}

} // namespace ostrevik
