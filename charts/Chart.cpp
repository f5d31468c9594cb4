/*
 * Supplies the answers of a chart without records or a movable range: no record, no changed view.
 */
#include "Chart.h"

std::optional<int> Chart::recordAt(const QRectF &, const QFont &, const QPointF &) const
{
    return std::nullopt;
}

bool Chart::zoom(const QRectF &, const QFont &, double, double)
{
    return false;
}

bool Chart::pan(const QRectF &, const QFont &, double)
{
    return false;
}

bool Chart::resetView()
{
    return false;
}
