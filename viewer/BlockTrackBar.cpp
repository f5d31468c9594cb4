#include "BlockTrackBar.h"

#include "ErrorDisplay.h"

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionSlider>

#include <algorithm>

namespace
{

// The channel keeps clear of the control's ends, as the native track bar's does: the
// browser's track bar reaches past the window's edge, and the thumb of the last block
// must stay in sight.
constexpr int kChannelInset = 8;
constexpr int kThumbLength = 15;

// The track bar's thumb is 15 pixels long along the channel, on any style that lets a
// slider's handle length be set.
class ThumbLengthStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_SliderLength)
            return kThumbLength;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

BlockTrackBar::BlockTrackBar(const ErrorDisplay &errors, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_errors(errors)
{
    setRange(0, 20);
    setSingleStep(1);
    setPageStep(10);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setTracking(true);
    // The wheel goes the way of the arrow keys: forward is lower.
    setInvertedControls(true);
    setFocusPolicy(Qt::StrongFocus);
    // The application's style with the thumb length changed; the widget does not own it.
    auto *thumbStyle = new ThumbLengthStyle;
    thumbStyle->setParent(this);
    setStyle(thumbStyle);
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { ++m_actions; });
}

void BlockTrackBar::setPosition(int value)
{
    const int clamped = std::clamp(value, minimum(), maximum());
    if (clamped == this->value())
        return;
    setPositionQuietly(clamped);
    notify();
}

void BlockTrackBar::setPositionQuietly(int value)
{
    const QSignalBlocker blocker(this);
    setValue(value);
}

void BlockTrackBar::moveAsUser(int value)
{
    if (!isEnabled())
        return;
    setPositionQuietly(std::clamp(value, minimum(), maximum()));
    notifyUser();
}

void BlockTrackBar::setOnChange(std::function<void()> handler)
{
    m_onChange = std::move(handler);
}

void BlockTrackBar::setRangeMaximum(int maximum)
{
    const int before = value();
    {
        const QSignalBlocker blocker(this);
        setMaximum(maximum);
    }
    if (value() != before)
        notify();
}

void BlockTrackBar::setEmptyRange()
{
    const QSignalBlocker blocker(this);
    setRange(0, 0);
    setSelectionRange(0, 0);
}

void BlockTrackBar::setSelectionRange(int start, int end)
{
    m_selectionStart = start;
    m_selectionEnd = end;
    update();
}

void BlockTrackBar::initStyleOption(QStyleOptionSlider *option) const
{
    QSlider::initStyleOption(option);
    option->rect.adjust(kChannelInset, 0, -kChannelInset, 0);
}

bool BlockTrackBar::isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

void BlockTrackBar::keyPressEvent(QKeyEvent *event)
{
    // Qt's slider takes Page Up and Up as higher; the block browser has them lower.
    const auto action = [key = event->key()] {
        switch (key) {
        case Qt::Key_Home:
            return SliderToMinimum;
        case Qt::Key_End:
            return SliderToMaximum;
        case Qt::Key_PageUp:
            return SliderPageStepSub;
        case Qt::Key_PageDown:
            return SliderPageStepAdd;
        case Qt::Key_Left:
        case Qt::Key_Up:
            return SliderSingleStepSub;
        case Qt::Key_Right:
        case Qt::Key_Down:
            return SliderSingleStepAdd;
        default:
            return SliderNoAction;
        }
    }();
    if (action == SliderNoAction) {
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
    userAction([this, action] { triggerAction(action); });
}

void BlockTrackBar::keyReleaseEvent(QKeyEvent *event)
{
    if (!isNavigationKey(event->key())) {
        QSlider::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // The release ends the key's scroll action and is reported like it; a held key's
    // repeats end nothing.
    if (!event->isAutoRepeat())
        notifyUser();
}

void BlockTrackBar::mousePressEvent(QMouseEvent *event)
{
    userAction([this, event] { QSlider::mousePressEvent(event); });
    m_pressed = isSliderDown() || repeatAction() != SliderNoAction;
}

void BlockTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    userAction([this, event] { QSlider::mouseMoveEvent(event); });
}

void BlockTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    const bool ended = m_pressed;
    m_pressed = false;
    userAction([this, event] { QSlider::mouseReleaseEvent(event); });
    // The end of a drag or of a held click reports the position it left.
    if (ended)
        notifyUser();
}

void BlockTrackBar::wheelEvent(QWheelEvent *event)
{
    userAction([this, event] { QSlider::wheelEvent(event); });
}

void BlockTrackBar::timerEvent(QTimerEvent *event)
{
    // A click held in the channel repeats its page steps from the slider's timer.
    userAction([this, event] { QSlider::timerEvent(event); });
}

void BlockTrackBar::userAction(const std::function<void()> &input)
{
    m_actions = 0;
    input();
    if (m_actions > 0)
        notifyUser();
    m_actions = 0;
}

void BlockTrackBar::notifyUser()
{
    m_errors.run([this] {
        try {
            notify();
        } catch (...) {
            // The error box takes the pointer: a held click must not go on paging
            // into further errors behind it.
            setRepeatAction(SliderNoAction);
            setSliderDown(false);
            m_pressed = false;
            throw;
        }
    });
}

void BlockTrackBar::notify()
{
    if (m_onChange)
        m_onChange();
}

QRect BlockTrackBar::subControl(QStyle::SubControl part) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
}

QRect BlockTrackBar::thumbRect() const
{
    return subControl(QStyle::SC_SliderHandle);
}

QRect BlockTrackBar::channelRect() const
{
    return subControl(QStyle::SC_SliderGroove);
}

void BlockTrackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);

    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    // The slider has no selection range of its own: it is drawn inside the channel.
    const int start = std::clamp(m_selectionStart, minimum(), maximum());
    const int end = std::clamp(m_selectionEnd, minimum(), maximum());
    if (end > start) {
        const QRect groove = channelRect();
        const int thumb = thumbRect().width();
        const int span = groove.width() - thumb;
        const auto x = [&](int v) {
            return groove.left() + thumb / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), v, span);
        };
        const int height = std::max(2, groove.height() / 2);
        const QRect selection(x(start), groove.center().y() - height / 2 + 1, x(end) - x(start) + 1,
                              height);
        painter.fillRect(selection,
                         palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::Highlight));
    }

    option.subControls = QStyle::SC_SliderHandle;
    if (isSliderDown())
        option.activeSubControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
