/*
 * Chooses a round step for a value range and widens the range to whole steps, from which ticks()
 * lists the values.
 */
#include "ChartScale.h"

#include <algorithm>
#include <cmath>

ChartScale::ChartScale(double low, double high, int maxTicks, bool integral)
{
    // Also keeps a zero range away from the logarithm below.
    if (!(high > low))
        high = low + 1.0;
    const double rough = (high - low) / std::max(1, maxTicks);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // For 0 to 870 and six ticks, rough is 145 and power 100: 100 is too small, 200 fits, and the
    // range ends at 1000.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    if (integral)
        step = std::max(1.0, std::round(step));
    m_step = step;
    m_low = std::floor(low / step) * step;
    m_high = std::ceil(high / step) * step;
    if (m_high <= m_low)
        m_high = m_low + step;
}

std::vector<double> ChartScale::ticks() const
{
    std::vector<double> values;
    const long count = std::lround((m_high - m_low) / m_step);
    for (long i = 0; i <= count; ++i)
        values.push_back(m_low + static_cast<double>(i) * m_step);
    return values;
}
