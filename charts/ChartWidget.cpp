/*
 * Turns Qt input events into view changes and lookups on a chart it only refers to, and asks for a
 * repaint only when the chart reports that its view changed. Wheel, drag and most keys end in
 * zoomAt or panBy, which pass the same rectangle and font that paintEvent draws with, so lookups
 * match the picture. A left press, its moves and its release share the pressed and dragged flags
 * to tell a click from a drag.
 */
#include "ChartWidget.h"

#include "Chart.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace
{

// A press that moves less than this is a click, not a drag.
constexpr double kClickTolerance = 4.0;
// Factor on the visible span for one step in. A step out uses the inverse, 1.25, so the two cancel
// out unless the chart limits the view.
constexpr double kZoomStep = 0.8;
constexpr double kKeyPanShare = 0.1;

} // namespace

ChartWidget::ChartWidget(Chart &chart, QWidget *parent) : QWidget(parent), m_chart(chart)
{
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so the chart has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
}

void ChartWidget::setOnRecordChosen(std::function<void(int)> handler)
{
    m_onRecordChosen = std::move(handler);
}

QString ChartWidget::toolTipText(const QPoint &point) const
{
    return m_chart.toolTipAt(area(), font(), QPointF(point));
}

bool ChartWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            // The hint goes once the pointer leaves what it tells about.
            QToolTip::showText(help->globalPos(), text, this,
                               QRect(help->pos() - QPoint(4, 4), QSize(8, 8)));
        return true;
    }
    return QWidget::event(event);
}

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    m_chart.draw(painter, area());
}

void ChartWidget::zoomAt(double x, double factor)
{
    if (m_chart.zoom(area(), font(), x, factor))
        update();
}

void ChartWidget::panBy(double dx)
{
    if (m_chart.pan(area(), font(), dx))
        update();
}

void ChartWidget::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 per wheel notch: two notches forward give 0.8 * 0.8 = 0.64 of the span. Finer
    // devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0)
        zoomAt(event->position().x(), std::pow(kZoomStep, steps));
    event->accept();
}

void ChartWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragged = false;
    // Both positions start here, so the first pan also covers the distance moved within the click
    // tolerance.
    m_pressedAt = m_lastDragAt = event->position();
}

void ChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_pressed) {
        // Once set, the flag holds until the next press, so dragging back to the start is still no
        // click.
        if (!m_dragged && (at - m_pressedAt).manhattanLength() >= kClickTolerance)
            m_dragged = true;
        if (m_dragged) {
            panBy(at.x() - m_lastDragAt.x());
            m_lastDragAt = at;
        }
        return;
    }
    const bool overRecord = m_onRecordChosen && m_chart.recordAt(area(), font(), at).has_value();
    setCursor(overRecord ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ChartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (m_dragged || !m_onRecordChosen)
        return;
    if (const std::optional<int> record = m_chart.recordAt(area(), font(), event->position()))
        m_onRecordChosen(*record);
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press, so m_pressed stays false and the second
    // release chooses nothing.
    if (event->button() == Qt::LeftButton && m_chart.resetView())
        update();
}

void ChartWidget::keyPressEvent(QKeyEvent *event)
{
    const double centre = width() / 2.0;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAt(centre, kZoomStep);
        break;
    case Qt::Key_Minus:
        zoomAt(centre, 1.0 / kZoomStep);
        break;
    case Qt::Key_Left:
        // A positive shift acts like a drag to the right and brings earlier records into view.
        panBy(width() * kKeyPanShare);
        break;
    case Qt::Key_Right:
        panBy(-width() * kKeyPanShare);
        break;
    case Qt::Key_Home:
        if (m_chart.resetView())
            update();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
