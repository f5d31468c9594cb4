/*
 * Scales mt19937 draws with plain arithmetic, one draw a call, so results depend on the order of
 * calls.
 */
#include "SampleRandom.h"

namespace ostrevik::samplegen
{

int SampleRandom::between(int lo, int hi)
{
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    // For 1 to 6 the span is 6; a draw of 0x80000000 gives 1 + 3 = 4.
    return lo + static_cast<int>((std::uint64_t{m_engine()} * span) >> 32);
}

bool SampleRandom::chance(double percent)
{
    return static_cast<double>(m_engine()) < percent / 100.0 * 4294967296.0;
}

} // namespace ostrevik::samplegen
