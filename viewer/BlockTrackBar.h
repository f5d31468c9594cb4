#pragma once

#include <QSlider>
#include <QStyle>

#include <functional>

class ErrorDisplay;

// The block browser's track bar. It notifies a change at every scroll action of the user,
// changed or not, and whenever code sets a different position; Page Up and Up go lower,
// Page Down and Down higher; the selection range is drawn on the channel.
class BlockTrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit BlockTrackBar(const ErrorDisplay &errors, QWidget *parent = nullptr);

    // Clamped to the range. A different value calls the change handler directly, so an
    // exception from it reaches the caller; the current value again does nothing.
    void setPosition(int value);
    int position() const { return value(); }
    // Moves the thumb without a notification: for a view that is being emptied.
    void setPositionQuietly(int value);
    void setOnChange(std::function<void()> handler);
    // A move the user made elsewhere (a record chosen on a chart): the thumb goes there and
    // the change handler follows, changed or not, as after the user's own scroll action; its
    // error is shown like one. A disabled track bar takes no move.
    void moveAsUser(int value);

    // A thumb beyond the new maximum moves onto it and notifies like setPosition. The maximum
    // is not below the minimum: an empty record area takes setEmptyRange.
    void setRangeMaximum(int maximum);
    // An empty record area: range 0 to 0, thumb at 0, no notification.
    void setEmptyRange();

    void setSelectionRange(int start, int end);
    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    void setTickFrequency(int frequency) { setTickInterval(frequency); }
    int tickFrequency() const { return tickInterval(); }

    // Where the style draws the thumb and the channel, in widget pixels.
    QRect thumbRect() const;
    QRect channelRect() const;

protected:
    void initStyleOption(QStyleOptionSlider *option) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static bool isNavigationKey(int key);
    // Runs one piece of the user's input; when it scrolled, the change handler follows.
    void userAction(const std::function<void()> &input);
    void notifyUser();
    void notify();
    QRect subControl(QStyle::SubControl part) const;

    const ErrorDisplay &m_errors;
    std::function<void()> m_onChange;
    int m_actions = 0;
    bool m_pressed = false;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
};
