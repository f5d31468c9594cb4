#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QFont;
class QPainter;

// A chart that draws itself into a rectangle of any paint device: the chart window, a PNG,
// a PDF page and the batch tool all draw through this one path. The layout depends only on
// the rectangle and the font, so a point found on the screen is the point drawn there.
class Chart
{
public:
    virtual ~Chart() = default;

    virtual QString title() const = 0;
    // Draws with the painter's font, on a white background.
    virtual void draw(QPainter &painter, const QRectF &area) const = 0;
    // What a pointer resting at `point` is shown; empty where there is nothing to tell.
    virtual QString toolTipAt(const QRectF &area, const QFont &font,
                              const QPointF &point) const = 0;

    // The record drawn at `point`, where the chart has records to choose.
    virtual std::optional<int> recordAt(const QRectF &area, const QFont &font,
                                        const QPointF &point) const;
    // Zooming and panning, where the chart has a range to move: both report whether the
    // view changed. `factor` below 1 zooms in around `x`; `dx` is in pixels.
    virtual bool zoom(const QRectF &area, const QFont &font, double x, double factor);
    virtual bool pan(const QRectF &area, const QFont &font, double dx);
    virtual bool resetView();
};
