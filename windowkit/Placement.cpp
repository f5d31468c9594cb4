#include "Placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace
{

// The frame around the client area: a window never shown has none yet and will get one
// like the window it is opened from; where that has none either, one as the style draws a
// window's title bar and edges.
QMargins FrameOf(const QWidget &window, const QWidget &from)
{
    const auto margins = [](const QWidget &w) {
        const QRect frame = w.frameGeometry();
        const QRect client = w.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    };
    if (const QMargins own = margins(window); !own.isNull())
        return own;
    if (const QMargins others = margins(from); !others.isNull())
        return others;
    const QStyle *style = window.style();
    const int edge = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(edge, bar + edge, edge, edge);
}

// The coordinate that keeps [start, start + length) inside [low, high): the start first, so
// that a title bar and the top left of a window too large stay on the screen.
int Within(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

void PlaceWindow(QWidget &window, const QWidget &from, WindowPlace place)
{
    const QMargins frame = FrameOf(window, from);
    const QScreen *screen = from.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isValid() && window.minimumSize() != window.maximumSize()) {
        const QSize room = area.size().shrunkBy(frame);
        window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));
    }
    // The outer frames count, not the client areas: move() places a window's frame.
    const QSize outer = window.size().grownBy(frame);
    const QRect by = from.frameGeometry();
    QPoint at = place == WindowPlace::Below
                    ? QPoint(by.left() + by.width() - outer.width(), by.top() + by.height())
                    : by.center() - QPoint(outer.width() / 2, outer.height() / 2);
    if (area.isValid())
        at = QPoint(Within(at.x(), outer.width(), area.left(), area.left() + area.width()),
                    Within(at.y(), outer.height(), area.top(), area.top() + area.height()));
    window.move(at);
}
