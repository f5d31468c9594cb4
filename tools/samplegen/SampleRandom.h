#pragma once

#include <cstdint>
#include <random>

namespace ostrevik::samplegen
{

// Random numbers that are the same for a seed on every platform: the standard library's
// distributions may differ between implementations, its mt19937 engine may not.
class SampleRandom
{
public:
    explicit SampleRandom(std::uint32_t seed) : m_engine(seed) {}

    // A whole number from lo to hi, both included.
    int between(int lo, int hi);
    // True in `percent` of the calls on average; fractions of a percent allowed.
    bool chance(double percent);
    // One of the indices 0..weights.size()-1, in proportion to the weights.
    template <std::size_t N> std::size_t pick(const int (&weights)[N])
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int r = between(0, total - 1);
        for (std::size_t i = 0; i < N; ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        return N - 1;
    }

private:
    std::mt19937 m_engine;
};

} // namespace ostrevik::samplegen
