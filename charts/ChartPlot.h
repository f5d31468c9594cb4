#pragma once

#include "ChartScale.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// The frame of one plot: a title, a value axis on the left with round ticks and grid
// lines, and room below the plot for category or number labels and the axis title.
// Everything is placed from the rectangle and the font alone.
class ChartPlot
{
public:
    struct Texts {
        QString title;
        QString valueAxis;    // drawn upright beside the value ticks
        QString categoryAxis; // below the labels; may be empty
    };

    // `labelLines`: how many text lines the labels under the plot take.
    ChartPlot(const QRectF &area, const QFontMetricsF &metrics, const ChartScale &values,
              Texts texts, int labelLines);

    const QRectF &rect() const { return m_plot; }
    const ChartScale &values() const { return m_values; }
    double yOf(double value) const;

    // Title, grid, value ticks and axis titles.
    void drawFrame(QPainter &painter) const;
    // A chart's title, bold, left in `rect`.
    static void drawTitle(QPainter &painter, const QRectF &rect, const QString &title);
    // A label centred under the plot at x: its lines split at '\n'.
    void drawLabel(QPainter &painter, double x, const QString &text) const;
    // A short tick mark on the bottom axis at x.
    void drawTick(QPainter &painter, double x) const;
    // Title line height: a legend may share the title's line on its right.
    double titleBottom() const { return m_titleBottom; }

    // The text of a tick value: as many decimals as the step needs, Russian separators.
    static QString tickText(double value, double step);

private:
    QRectF m_area;
    QFontMetricsF m_metrics;
    ChartScale m_values;
    Texts m_texts;
    QRectF m_plot;
    double m_titleBottom = 0.0;
};

// Lines at 45° across a rectangle, clipped to it: bars and gaps marked so without colour
// alone, and drawn as vector lines so that they stay sharp in a PDF and at any scale.
void DrawHatch(QPainter &painter, const QRectF &rect, double spacing);

// The middle of the device pixel that holds `value` (in logical pixels): a line of one
// device pixel (a cosmetic pen of width 0) drawn there covers that pixel instead of blurring
// over two, at any pixel ratio.
double CrispCoordinate(double value, double pixelRatio);
// The rectangle with its edges on device pixel edges, so a filled bar has no blurred rims.
QRectF CrispRect(const QRectF &rect, double pixelRatio);
