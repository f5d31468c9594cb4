/*
 * Draws the load of each record as a line with marks, and finds the record at a point. The view is
 * a range of positions, m_begin to m_end, in which record i fills i to i + 1 and its point lies at
 * i + 0.5. Zoom, pan and reset all go through setView, which keeps the range inside the series.
 * Drawing, lookup, zoom and pan each build the plot anew from the area and font they are given, so
 * a lookup needs those of the drawing to match the picture.
 */
#include "RecordChart.h"

#include "ChartText.h"
#include "NumberText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{

const QColor kLine(31, 87, 160);
const QColor kOverload(200, 0, 0);
const QColor kSensorFault(230, 140, 0);
const QColor kGapFill(236, 236, 236);
const QColor kGapLines(150, 150, 150);
const QColor kNominal(120, 120, 120);

// The value axis reaches at least this far, so the nominal line is always in view.
constexpr std::int32_t kNominalShown = 110;
// A view never narrows below this many records.
constexpr double kMinimumSpan = 10.0;
// A point is found within this many pixels of the pointer.
constexpr double kPickRadius = 8.0;
// Point marks are drawn when the records are at least this far apart.
constexpr double kMarkSpacing = 5.0;

QPolygonF Triangle(const QPointF &at, double size)
{
    // The y axis points down, so the negative offset is the tip. At size 4.5 the tip is 4.5 above
    // the centre and the base 2.7 below it.
    return QPolygonF({at + QPointF(0, -size), at + QPointF(size * 0.9, size * 0.6),
                      at + QPointF(-size * 0.9, size * 0.6)});
}

// A sensor fault's mark: it sits on the overload's triangle of a wild load and still shows.
QPolygonF Diamond(const QPointF &at, double size)
{
    return QPolygonF({at + QPointF(0, -size), at + QPointF(size, 0), at + QPointF(0, size),
                      at + QPointF(-size, 0)});
}

// Where a load is drawn: a load beyond the axis (above a ceiling) at its end.
double yOfLoad(const ChartPlot &frame, std::int32_t load)
{
    // On an axis that ends at 200, a load of 350 lies at the height of 200. Lookup uses the same
    // height, so such a point can still be clicked.
    return frame.yOf(std::clamp<double>(load, frame.values().low(), frame.values().high()));
}

QString RecordNumber(int index)
{
    return QString::fromStdString(ostrevik::PadNumber(index, 4));
}

} // namespace

RecordChart::RecordChart(ostrevik::RecordSeries series)
{
    setSeries(std::move(series));
}

void RecordChart::setSeries(ostrevik::RecordSeries series)
{
    m_series = std::move(series);
    // The old range may lie beyond the new series, so the view is reset, and only after the series
    // is in place because its size is read.
    resetView();
}

QString RecordChart::title() const
{
    return QStringLiteral("Загрузка по записям");
}

void RecordChart::setCeiling(std::optional<std::int32_t> percent)
{
    // Takes effect when plot() next builds the axis; the caller has to repaint.
    m_ceiling = percent;
}

bool RecordChart::resetView()
{
    // An empty series still gets the range 0 to 1, which keeps the divisions by the span away from
    // zero.
    return setView(0.0, std::max<double>(1.0, static_cast<double>(m_series.points.size())));
}

// Returns whether the view changed. The span is limited first and the start second, so a request
// past an end slides back instead of shrinking: with 100 records, -5 to 15 becomes 0 to 20.
bool RecordChart::setView(double begin, double end)
{
    const double count = std::max<double>(1.0, static_cast<double>(m_series.points.size()));
    // With fewer than 10 records the lower limit drops to their count; otherwise it would exceed
    // the upper limit, which std::clamp does not allow.
    double span = std::clamp(end - begin, std::min(kMinimumSpan, count), count);
    begin = std::clamp(begin, 0.0, count - span);
    if (begin == m_begin && begin + span == m_end)
        return false;
    m_begin = begin;
    m_end = begin + span;
    return true;
}

std::pair<int, int> RecordChart::visibleRange() const
{
    // Half-open range of indices that includes records cut by the edges: a view from 2.3 to 7.1
    // gives 2 to 8, so records 2 to 7. For an empty series both ends are 0.
    const int count = static_cast<int>(m_series.points.size());
    const int first = std::clamp(static_cast<int>(std::floor(m_begin)), 0, count);
    const int last = std::clamp(static_cast<int>(std::ceil(m_end)), first, count);
    return {first, last};
}

ChartPlot RecordChart::plot(const QRectF &area, const QFontMetricsF &metrics) const
{
    // The value axis fits the records in view, and always shows the nominal load.
    std::int32_t low = 0;
    std::int32_t high = kNominalShown;
    // Only records in view count, so the value axis can change its scale while the user pans or
    // zooms.
    const auto [first, last] = visibleRange();
    for (int i = first; i < last; ++i) {
        if (const auto &load = m_series.points[static_cast<std::size_t>(i)].loadPercent) {
            low = std::min(low, *load);
            high = std::max(high, *load);
        }
    }
    // A ceiling of 200 cuts a top of 350 to 200 but leaves a top of 150 alone. It never takes the
    // axis below 110, and negative loads are not limited.
    if (m_ceiling)
        high = std::min(high, std::max(*m_ceiling, kNominalShown));
    return ChartPlot(area, metrics, ChartScale(low, high, 6, true),
                     {title(), QStringLiteral("Загрузка, %"), QStringLiteral("Номер записи")}, 1);
}

double RecordChart::xOf(const QRectF &plot, double position) const
{
    // With 20 to 30 in view over 500 pixels, position 20.5 lies 25 pixels from the left edge.
    return plot.left() + (position - m_begin) / (m_end - m_begin) * plot.width();
}

double RecordChart::positionAt(const QRectF &plot, double x) const
{
    // The inverse of xOf: 25 pixels from the left in that view gives 20.5 again.
    return m_begin + (x - plot.left()) / plot.width() * (m_end - m_begin);
}

QPointF RecordChart::pointOf(const QRectF &area, const QFontMetricsF &metrics, int index) const
{
    const ChartPlot frame = plot(area, metrics);
    // at() throws for an index outside the series. A record without a load is placed at the height
    // of 0.
    const auto &load = m_series.points.at(static_cast<std::size_t>(index)).loadPercent;
    return {xOf(frame.rect(), index + 0.5), yOfLoad(frame, load.value_or(0))};
}

void RecordChart::draw(QPainter &painter, const QRectF &area) const
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const ChartPlot frame = plot(area, metrics);
    painter.save();
    painter.fillRect(area, Qt::white);
    frame.drawFrame(painter);
    drawPositionAxis(painter, frame);

    const QRectF &r = frame.rect();
    // The margin keeps marks at the left, right and top edges whole; at the bottom the clip ends
    // with the plot.
    painter.setClipRect(r.adjusted(-kPickRadius, -kPickRadius, kPickRadius, 0));
    const auto [first, last] = visibleRange();
    // Each layer covers the ones before it, so the gaps come first and the marks last.
    drawGaps(painter, frame, first, last);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawNominalLine(painter, frame);
    drawLoadLine(painter, frame, first, last);
    // 100 records over 600 pixels are 6 pixels apart and get point marks; 200 are 3 apart and do
    // not.
    if (r.width() / (m_end - m_begin) >= kMarkSpacing)
        drawPointMarks(painter, frame, first, last);
    // Sensor faults over overloads: a fault's load is no load at all.
    drawMarks(painter, frame, first, last,
              [](const ostrevik::RecordPoint &p) { return p.overload(); }, kOverload, Triangle);
    drawMarks(painter, frame, first, last,
              [](const ostrevik::RecordPoint &p) { return p.sensorFault; }, kSensorFault, Diamond);
    // The legend lies outside the plot, so the clip has to go before it is drawn.
    painter.setClipping(false);

    drawNominalLabel(painter, frame, metrics);
    drawLegend(painter, area, frame, metrics);
    if (m_series.points.empty()) {
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, QStringLiteral("Записей нет"));
    }
    painter.restore();
}

void RecordChart::drawPositionAxis(QPainter &painter, const ChartPlot &frame) const
{
    const QRectF &r = frame.rect();
    // About one step per 90 pixels, at least two: 720 pixels allow 8. Whole steps keep every label
    // on a record.
    const ChartScale positions(m_begin, m_end, std::max(2, static_cast<int>(r.width() / 90)), true);
    for (const double tick : positions.ticks()) {
        // The half puts the tick under the record's point. The scale may reach past the view, so
        // ticks outside are skipped, with half a pixel allowed for rounding.
        const double x = xOf(r, tick + 0.5);
        if (x < r.left() - 0.5 || x > r.right() + 0.5)
            continue;
        frame.drawTick(painter, x);
        frame.drawLabel(painter, x, WholeNumberText(static_cast<std::int64_t>(tick)));
    }
}

// Behind the line: each run of undecodable records one hatched band.
void RecordChart::drawGaps(QPainter &painter, const ChartPlot &frame, int first, int last) const
{
    const QRectF &r = frame.rect();
    for (int i = first; i < last;) {
        if (m_series.points[static_cast<std::size_t>(i)].decoded()) {
            ++i;
            continue;
        }
        int end = i;
        while (end < last && !m_series.points[static_cast<std::size_t>(end)].decoded())
            ++end;
        const double left = xOf(r, i);
        // At least one pixel wide, so a single gap still shows when each record takes only a
        // fraction of a pixel.
        const QRectF band(left, r.top(), std::max(1.0, xOf(r, end) - left), r.height());
        painter.fillRect(band, kGapFill);
        painter.setPen(QPen(kGapLines, 0));
        DrawHatch(painter, band, 7.0);
        // The inner loop has moved at least one record on, so the outer loop always advances.
        i = end;
    }
}

void RecordChart::drawNominalLine(QPainter &painter, const ChartPlot &frame) const
{
    const QRectF &r = frame.rect();
    // The axis reaches at least 110 even under a ceiling, so 100 is always on it.
    const double nominal = frame.yOf(100);
    painter.setPen(QPen(kNominal, 1.0, Qt::DashLine));
    painter.drawLine(QPointF(r.left(), nominal), QPointF(r.right(), nominal));
}

// Per pixel column only the first, lowest, highest and last value of the records in it,
// which draws the same picture as every point.
RecordChart::LoadLine RecordChart::loadLine(const ChartPlot &frame, int first, int last) const
{
    LoadLine shape;
    QPolygonF line;
    // Ends the current stretch of line. A stretch of one point has no segment and is kept as a
    // dot, or a record between two gaps would vanish.
    const auto flush = [&] {
        if (line.size() == 1)
            shape.points << line.front();
        for (qsizetype i = 1; i < line.size(); ++i)
            shape.segments << QLineF(line[i - 1], line[i]);
        line.clear();
    };
    // The smallest int means that no column is open.
    int column = std::numeric_limits<int>::min();
    double columnLow = 0.0, columnHigh = 0.0, columnLast = 0.0, columnX = 0.0;
    // Adds what the column's first point left out. Heights 50, 80, 20, 60 in one column open the
    // line at 50 and close it with 80, 20, 60. Repeated points are dropped, so a column with one
    // record adds nothing here.
    const auto closeColumn = [&] {
        if (column == std::numeric_limits<int>::min())
            return;
        for (const double y : {columnLow, columnHigh, columnLast}) {
            const QPointF p(columnX, y);
            if (line.isEmpty() || line.back() != p)
                line << p;
        }
        column = std::numeric_limits<int>::min();
    };
    for (int i = first; i < last; ++i) {
        const ostrevik::RecordPoint &point = m_series.points[static_cast<std::size_t>(i)];
        if (!point.decoded()) {
            // The open column has to be closed before the flush, or its last points would land in
            // the stretch after the gap.
            closeColumn();
            flush();
            continue;
        }
        const double x = xOf(frame.rect(), i + 0.5);
        const double y = yOfLoad(frame, *point.loadPercent);
        const int c = static_cast<int>(std::floor(x));
        if (c != column) {
            closeColumn();
            column = c;
            // All points of a column share the x of its first record, so its strokes are vertical.
            columnX = x;
            columnLow = columnHigh = y;
            const QPointF p(x, y);
            if (line.isEmpty() || line.back() != p)
                line << p;
        }
        // Screen y grows downwards, so the lowest load has the largest y.
        columnLow = std::max(columnLow, y);
        columnHigh = std::min(columnHigh, y);
        columnLast = y;
    }
    // The last column and stretch are still open when the records run out.
    closeColumn();
    flush();
    return shape;
}

// Separate segments with a cosmetic pen: Qt strokes a dense zigzag of thousands of points
// as one wide polyline about fifty times slower. A cosmetic width is in device pixels, so
// it follows the pixel ratio.
void RecordChart::drawLoadLine(QPainter &painter, const ChartPlot &frame, int first, int last) const
{
    QPen linePen(kLine, 1.3 * painter.device()->devicePixelRatioF());
    linePen.setCosmetic(true);
    painter.setPen(linePen);
    const LoadLine shape = loadLine(frame, first, last);
    for (const QPointF &point : shape.points)
        painter.drawPoint(point);
    painter.drawLines(shape.segments);
}

void RecordChart::drawPointMarks(QPainter &painter, const ChartPlot &frame, int first,
                                 int last) const
{
    // No pen is set here: the outline uses the one drawLoadLine left, so this has to run right
    // after it.
    painter.setBrush(Qt::white);
    for (int i = first; i < last; ++i) {
        if (const auto &load = m_series.points[static_cast<std::size_t>(i)].loadPercent)
            painter.drawEllipse(QPointF(xOf(frame.rect(), i + 0.5), yOfLoad(frame, *load)), 2.2,
                                2.2);
    }
}

// On top of the line, one mark per few pixels (the highest), so a dense view stays legible.
void RecordChart::drawMarks(QPainter &painter, const ChartPlot &frame, int first, int last,
                            bool (*marked)(const ostrevik::RecordPoint &), const QColor &fill,
                            QPolygonF (*shape)(const QPointF &, double)) const
{
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(fill);
    // Holds the best mark of the current column until a later column begins, so the last one is
    // drawn after the loop.
    std::optional<QPointF> mark;
    int markColumn = std::numeric_limits<int>::min();
    for (int i = first; i < last; ++i) {
        const ostrevik::RecordPoint &point = m_series.points[static_cast<std::size_t>(i)];
        // An undecoded record has no load to give a height, so a sensor fault on it gets no mark
        // here.
        if (!point.decoded() || !marked(point))
            continue;
        const QPointF at(xOf(frame.rect(), i + 0.5), yOfLoad(frame, *point.loadPercent));
        // Columns are 5 pixels wide: marks at x 12 and 14 share column 2 and the higher one stays,
        // while x 16 starts column 3.
        const int c = static_cast<int>(std::floor(at.x() / kMarkSpacing));
        if (mark && c == markColumn) {
            if (at.y() < mark->y())
                mark = at;
            continue;
        }
        if (mark)
            painter.drawPolygon(shape(*mark, 4.5));
        mark = at;
        markColumn = c;
    }
    if (mark)
        painter.drawPolygon(shape(*mark, 4.5));
}

// Above everything, on the left where the value axis is.
void RecordChart::drawNominalLabel(QPainter &painter, const ChartPlot &frame,
                                   const QFontMetricsF &metrics) const
{
    const double nominal = frame.yOf(100);
    const QString nominalText = QStringLiteral("100 %");
    const QRectF nominalBox(frame.rect().left() + 4, nominal - metrics.height() - 1,
                            metrics.horizontalAdvance(nominalText) + 6, metrics.height());
    // The nearly opaque white keeps the text readable over the load line.
    painter.fillRect(nominalBox, QColor(255, 255, 255, 220));
    painter.setPen(kNominal);
    painter.drawText(nominalBox, Qt::AlignCenter, nominalText);
}

// On the title's line: the line, the overload and sensor fault marks, the gap.
void RecordChart::drawLegend(QPainter &painter, const QRectF &area, const ChartPlot &frame,
                             const QFontMetricsF &metrics) const
{
    const double lineHeight = metrics.height();
    const double cy = (area.top() + frame.titleBottom()) / 2;
    // The legend is built from right to left: x is the right end of the free space, and each entry
    // puts down its text first, then its symbol to the left of it.
    double x = area.right() - lineHeight;
    const auto legendText = [&](const QString &text) {
        x -= metrics.horizontalAdvance(text);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so half the ascent below the middle centres the letters on
        // it.
        painter.drawText(QPointF(x, cy + metrics.ascent() / 2 - 1), text);
        x -= lineHeight * 0.4;
    };
    legendText(QStringLiteral("не расшифрована"));
    const QRectF gapSwatch(x - lineHeight * 1.2, cy - lineHeight * 0.4, lineHeight * 1.2,
                           lineHeight * 0.8);
    painter.fillRect(gapSwatch, kGapFill);
    painter.setPen(QPen(kGapLines, 0));
    DrawHatch(painter, gapSwatch, 4.0);
    x = gapSwatch.left() - lineHeight;
    legendText(QStringLiteral("ошибка датчика"));
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(kSensorFault);
    painter.drawPolygon(Diamond(QPointF(x - lineHeight * 0.5, cy), 4.5));
    x -= lineHeight * 2;
    legendText(QStringLiteral("перегрузка"));
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(kOverload);
    // The tip reaches further from the centre than the base does, so one pixel down makes the
    // triangle look centred.
    painter.drawPolygon(Triangle(QPointF(x - lineHeight * 0.5, cy + 1), 4.5));
    x -= lineHeight * 2;
    legendText(QStringLiteral("загрузка"));
    painter.setPen(QPen(kLine, 1.3));
    painter.drawLine(QPointF(x - lineHeight * 1.4, cy), QPointF(x, cy));
}

std::optional<int> RecordChart::recordAt(const QRectF &area, const QFont &font,
                                         const QPointF &point) const
{
    const QFontMetricsF metrics(font);
    const ChartPlot frame = plot(area, metrics);
    const QRectF &r = frame.rect();
    // Points just outside the plot count too, because a mark at the edge reaches over it.
    if (m_series.points.empty() ||
        !r.adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius).contains(point))
        return std::nullopt;
    const auto [first, last] = visibleRange();
    const double perRecord = r.width() / (m_end - m_begin);
    const double position = positionAt(r, point.x());
    // Only records within reach are tested, with one to spare on each side. At 2 pixels per record
    // and position 50, the 8 pixels are 4 records, so the loop runs over 45 to 54.
    const int from =
        std::max(first, static_cast<int>(std::floor(position - kPickRadius / perRecord)) - 1);
    const int to =
        std::min(last, static_cast<int>(std::ceil(position + kPickRadius / perRecord)) + 1);
    std::optional<int> nearest;
    // Distances are compared squared. A point exactly 8 pixels away still counts, and of two
    // equally near points the later record wins.
    double best = kPickRadius * kPickRadius;
    for (int i = from; i < to; ++i) {
        const auto &load = m_series.points[static_cast<std::size_t>(i)].loadPercent;
        if (!load)
            continue;
        const double dx = xOf(r, i + 0.5) - point.x();
        const double dy = yOfLoad(frame, *load) - point.y();
        const double distance = dx * dx + dy * dy;
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QString RecordChart::toolTipAt(const QRectF &area, const QFont &font, const QPointF &point) const
{
    // A point near the pointer comes first. Its load can be read directly, because recordAt
    // returns only records that have one.
    if (const std::optional<int> index = recordAt(area, font, point)) {
        const ostrevik::RecordPoint &p = m_series.points[static_cast<std::size_t>(*index)];
        QString text = QStringLiteral("Запись %1\nДата: %2\nЛебёдка %3\nЗагрузка: %4 %")
                           .arg(RecordNumber(p.index), QString::fromStdString(p.dateText))
                           .arg(p.winch)
                           .arg(*p.loadPercent);
        if (*p.loadPercent > 100)
            text += QStringLiteral("\nПерегрузка");
        if (p.relayProtect)
            text += QStringLiteral("\nРеле: Защита");
        if (p.sensorFault)
            text += QStringLiteral("\nДатчик: Ошибка");
        return text;
    }
    const ChartPlot frame = plot(area, QFontMetricsF(font));
    if (!frame.rect().contains(point))
        return {};
    const double position = positionAt(frame.rect(), point.x());
    // A gap has no point to aim at, so the whole width of its record responds: position 10.7 means
    // record 10.
    const int index = static_cast<int>(std::floor(position));
    // The right edge of a full view of 100 records gives position 100, one past the last. An empty
    // series ends here too.
    if (index < 0 || index >= static_cast<int>(m_series.points.size()))
        return {};
    const ostrevik::RecordPoint &p = m_series.points[static_cast<std::size_t>(index)];
    if (p.decoded())
        return {};
    return QStringLiteral("Запись %1, лебёдка %2, не расшифрована:\n%3%4")
        .arg(RecordNumber(p.index))
        .arg(p.winch)
        .arg(QString::fromStdString(p.error),
             p.sensorFault ? QStringLiteral("\nДатчик: Ошибка") : QString());
}

bool RecordChart::zoom(const QRectF &area, const QFont &font, double x, double factor)
{
    const QRectF r = plot(area, QFontMetricsF(font)).rect();
    // A pointer beside the plot, such as over the value axis, zooms about the nearer edge.
    const double anchor = positionAt(r, std::clamp(x, r.left(), r.right()));
    const double span = (m_end - m_begin) * factor;
    // The anchor keeps its share of the width. From 0 to 100 with the anchor at 25, a factor of
    // 0.8 gives 5 to 85, where 25 is still a quarter of the way in; setView may then move the
    // range to fit.
    const double share = (anchor - m_begin) / (m_end - m_begin);
    return setView(anchor - share * span, anchor - share * span + span);
}

bool RecordChart::pan(const QRectF &area, const QFont &font, double dx)
{
    const QRectF r = plot(area, QFontMetricsF(font)).rect();
    // Dragging right shows earlier records: 50 pixels of 500 with 100 records in view move it back
    // by 10. At either end setView stops the move and keeps the span.
    const double shift = -dx / r.width() * (m_end - m_begin);
    return setView(m_begin + shift, m_end + shift);
}
