#pragma once

#include <QWidget>

#include <functional>

class Chart;

// Shows one chart and lets the user explore it: hints on hover, the wheel or + and −
// zoom, a drag or the arrow keys pan, a double click or Home shows everything, a click on
// a record chooses it. The chart is drawn by its own code, so the widget holds no state
// of the picture besides the chart's view.
class ChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ChartWidget(Chart &chart, QWidget *parent = nullptr);

    Chart &chart() const { return m_chart; }
    // Called with the record the user clicked.
    void setOnRecordChosen(std::function<void(int)> handler);
    // A hint is wanted at `point`: what the chart tells there, or empty.
    QString toolTipText(const QPoint &point) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF area() const { return QRectF(rect()); }
    void zoomAt(double x, double factor);
    void panBy(double dx);

    Chart &m_chart;
    std::function<void(int)> m_onRecordChosen;
    QPointF m_pressedAt;
    QPointF m_lastDragAt;
    bool m_pressed = false;
    bool m_dragged = false;
};
