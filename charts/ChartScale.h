#pragma once

#include <vector>

// An axis with round tick values (1, 2 or 5 times a power of ten) that covers a range of
// values, with the ends on ticks.
class ChartScale
{
public:
    ChartScale() = default;
    // At most about `maxTicks` steps; an integral axis never steps below 1. An empty or
    // reversed range is widened so that the axis still has an extent.
    ChartScale(double low, double high, int maxTicks, bool integral);

    double low() const { return m_low; }
    double high() const { return m_high; }
    double step() const { return m_step; }
    std::vector<double> ticks() const;
    // 0 at low, 1 at high.
    double fraction(double value) const { return (value - m_low) / (m_high - m_low); }

private:
    double m_low = 0.0;
    double m_high = 1.0;
    double m_step = 1.0;
};
