/*
 * Places and paints the frame around a plot, and holds the pixel-snapping and hatching helpers
 * used for drawing. The constructor fixes the plot rectangle once from the area, the font and the
 * widest tick text; yOf() and the drawing methods then work from that rectangle. The painter's
 * font should be the one the metrics were taken from, since the reserved room depends on it.
 * Methods that change the painter's state save and restore it.
 */
#include "ChartPlot.h"

#include "ChartText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{

const QColor kAxis(60, 60, 60);
const QColor kGrid(224, 224, 224);
const QColor kText(20, 20, 20);

} // namespace

ChartPlot::ChartPlot(const QRectF &area, const QFontMetricsF &metrics, const ChartScale &values,
                     Texts texts, int labelLines)
    : m_area(area), m_metrics(metrics), m_values(values), m_texts(std::move(texts))
{
    const double line = m_metrics.height();
    double tickWidth = 0.0;
    // The left margin follows the widest tick text, so the step and its decimals influence where
    // the plot begins.
    for (const double tick : m_values.ticks())
        tickWidth =
            std::max(tickWidth, m_metrics.horizontalAdvance(tickText(tick, m_values.step())));
    m_titleBottom = area.top() + line * 1.6;
    const double left = area.left() + line * 1.4 + tickWidth + line * 0.5;
    const double right = area.right() - line;
    const double top = m_titleBottom + line * 0.6;
    // With a line height of 20, two label lines and an axis title, the plot ends 52 + 24 = 76
    // above the bottom of the area.
    double bottom = area.bottom() - line * (labelLines + 0.6);
    if (!m_texts.categoryAxis.isEmpty())
        bottom -= line * 1.2;
    // An area too small for the margins still gives a plot at least one unit wide and high, not an
    // inverted rectangle.
    m_plot = QRectF(QPointF(left, top),
                    QPointF(std::max(left + 1.0, right), std::max(top + 1.0, bottom)));
}

double ChartPlot::yOf(double value) const
{
    // Painter coordinates grow downwards, so fraction 0 lies on the bottom edge and fraction 1 on
    // the top edge.
    return m_plot.bottom() - m_values.fraction(value) * m_plot.height();
}

void ChartPlot::drawFrame(QPainter &painter) const
{
    const double line = m_metrics.height();
    drawTitle(painter,
              QRectF(m_area.left() + line * 0.5, m_area.top(), m_area.width(),
                     m_titleBottom - m_area.top()),
              m_texts.title);
    painter.save();

    const double ratio = painter.device()->devicePixelRatioF();
    for (const double tick : m_values.ticks()) {
        const double y = CrispCoordinate(yOf(tick), ratio);
        painter.setPen(QPen(kGrid, 0));
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        painter.setPen(kText);
        const QString text = tickText(tick, m_values.step());
        // The box is far wider than a number needs and ends just left of the axis: right alignment
        // places the text, and its centre sits on the grid line.
        painter.drawText(QRectF(m_plot.left() - line * 0.4 - 1000.0, y - line, 1000.0, 2 * line),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.setPen(QPen(kAxis, 0));
    const double left = CrispCoordinate(m_plot.left(), ratio);
    const double bottom = CrispCoordinate(m_plot.bottom(), ratio);
    painter.drawLine(QPointF(left, m_plot.top()), QPointF(left, bottom));
    painter.drawLine(QPointF(left, bottom), QPointF(m_plot.right(), bottom));

    painter.setPen(kText);
    if (!m_texts.categoryAxis.isEmpty())
        painter.drawText(
            QRectF(m_plot.left(), m_area.bottom() - line * 1.4, m_plot.width(), line * 1.2),
            Qt::AlignCenter, m_texts.categoryAxis);
    // After the move and the quarter turn, x runs up the plot and y runs to the right, so the box
    // is as long as the plot is high and centred on its middle. The final restore() undoes both.
    painter.translate(m_area.left() + line * 0.2, m_plot.center().y());
    painter.rotate(-90.0);
    painter.drawText(QRectF(-m_plot.height() / 2, 0, m_plot.height(), line * 1.2), Qt::AlignCenter,
                     m_texts.valueAxis);
    painter.restore();
}

void ChartPlot::drawTitle(QPainter &painter, const QRectF &rect, const QString &title)
{
    painter.save();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kText);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
}

void ChartPlot::drawLabel(QPainter &painter, double x, const QString &text) const
{
    const double line = m_metrics.height();
    const int lines = static_cast<int>(text.count(u'\n')) + 1;
    painter.save();
    painter.setPen(kText);
    // The 1000-wide box is centred on x, so the label's own width need not be measured.
    painter.drawText(QRectF(x - 500.0, m_plot.bottom() + line * 0.3, 1000.0, line * lines),
                     Qt::AlignHCenter | Qt::AlignTop, text);
    painter.restore();
}

void ChartPlot::drawTick(QPainter &painter, double x) const
{
    painter.save();
    painter.setPen(QPen(kAxis, 0));
    const double cx = CrispCoordinate(x, painter.device()->devicePixelRatioF());
    painter.drawLine(QPointF(cx, m_plot.bottom()),
                     QPointF(cx, m_plot.bottom() + m_metrics.height() * 0.25));
    painter.restore();
}

QString ChartPlot::tickText(double value, double step)
{
    // A step of 0.5 gives 0.30, rounded up to one decimal; 0.05 gives 1.30, so two. The small
    // subtraction stops rounding noise at an exact power of ten, such as 0.01, from adding a
    // decimal.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // A tick that is a sum of rounded steps must not show as "-0".
    const double shown = std::abs(value) < step * 1e-6 ? 0.0 : value;
    return DecimalText(shown, decimals);
}

void DrawHatch(QPainter &painter, const QRectF &rect, double spacing)
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    QPainterPath lines;
    // Each line rises from the bottom edge at d to the top edge at d + height. Starting at minus
    // the height covers the upper left corner too; the clip cuts off what sticks out.
    for (double d = -rect.height(); d < rect.width(); d += spacing) {
        lines.moveTo(rect.left() + d, rect.bottom());
        lines.lineTo(rect.left() + d + rect.height(), rect.top());
    }
    painter.drawPath(lines);
    painter.restore();
}

double CrispCoordinate(double value, double pixelRatio)
{
    // At ratio 2, 10.3 lies in device pixel 20, whose middle is 10.25; at ratio 1 the result is
    // 10.5.
    return (std::floor(value * pixelRatio) + 0.5) / pixelRatio;
}

QRectF CrispRect(const QRectF &rect, double pixelRatio)
{
    // Edges are rounded, not the width, so rectangles that share an edge still meet after
    // snapping.
    const auto snap = [pixelRatio](double v) { return std::round(v * pixelRatio) / pixelRatio; };
    return QRectF(QPointF(snap(rect.left()), snap(rect.top())),
                  QPointF(snap(rect.right()), snap(rect.bottom())));
}
