#pragma once

#include "Chart.h"
#include "ChartPlot.h"

#include "RecordSeries.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPointF>
#include <QVector>

// The load of every operational record in recording order against its number: overloads
// marked with triangles, records that do not decode left as hatched gaps. The view shows
// a range of records that zooms and pans; a few thousand records draw as one line of at
// most a handful of points per pixel column.
class RecordChart : public Chart
{
public:
    explicit RecordChart(ostrevik::RecordSeries series = {});
    // A new series shows whole.
    void setSeries(ostrevik::RecordSeries series);
    const ostrevik::RecordSeries &series() const { return m_series; }
    // The value axis ends at this load at most, so that a few wild readings do not press the
    // working loads flat; loads above it are drawn on the axis's end. Empty: the axis fits.
    void setCeiling(std::optional<std::int32_t> percent);
    std::optional<std::int32_t> ceiling() const { return m_ceiling; }

    QString title() const override;
    void draw(QPainter &painter, const QRectF &area) const override;
    QString toolTipAt(const QRectF &area, const QFont &font, const QPointF &point) const override;
    std::optional<int> recordAt(const QRectF &area, const QFont &font,
                                const QPointF &point) const override;
    bool zoom(const QRectF &area, const QFont &font, double x, double factor) override;
    bool pan(const QRectF &area, const QFont &font, double dx) override;
    bool resetView() override;

    // The shown range in record units: record i spans [i, i + 1).
    double viewBegin() const { return m_begin; }
    double viewEnd() const { return m_end; }
    // Where a decoded record's point is drawn into `area`.
    QPointF pointOf(const QRectF &area, const QFontMetricsF &metrics, int index) const;

private:
    ChartPlot plot(const QRectF &area, const QFontMetricsF &metrics) const;
    double xOf(const QRectF &plot, double position) const;
    double positionAt(const QRectF &plot, double x) const;
    // The records that lie in the view, at least partly.
    std::pair<int, int> visibleRange() const;
    bool setView(double begin, double end);

    // The steps of draw, in the order they are painted.
    void drawPositionAxis(QPainter &painter, const ChartPlot &frame) const;
    void drawGaps(QPainter &painter, const ChartPlot &frame, int first, int last) const;
    void drawNominalLine(QPainter &painter, const ChartPlot &frame) const;
    void drawLoadLine(QPainter &painter, const ChartPlot &frame, int first, int last) const;
    void drawPointMarks(QPainter &painter, const ChartPlot &frame, int first, int last) const;
    void drawMarks(QPainter &painter, const ChartPlot &frame, int first, int last,
                   bool (*marked)(const ostrevik::RecordPoint &), const QColor &fill,
                   QPolygonF (*shape)(const QPointF &, double)) const;
    void drawNominalLabel(QPainter &painter, const ChartPlot &frame,
                          const QFontMetricsF &metrics) const;
    void drawLegend(QPainter &painter, const QRectF &area, const ChartPlot &frame,
                    const QFontMetricsF &metrics) const;

    // The load line of the records first to last: lone points where a run of decoded
    // records is one point long, else segments.
    struct LoadLine {
        QVector<QPointF> points;
        QVector<QLineF> segments;
    };
    LoadLine loadLine(const ChartPlot &frame, int first, int last) const;

    ostrevik::RecordSeries m_series;
    double m_begin = 0.0;
    double m_end = 1.0;
    std::optional<std::int32_t> m_ceiling;
};
