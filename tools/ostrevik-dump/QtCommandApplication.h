#pragma once

#include <memory>

class QGuiApplication;

namespace ostrevik::dump
{

// The Qt application object a command that draws or uses Qt SQL needs, for the length of
// that command only: the plain decoding commands start no Qt at all, so their output and
// start-up stay what they were. It opens no window: offscreen, or on Windows the system's own
// platform.
class QtCommandApplication
{
public:
    QtCommandApplication();
    ~QtCommandApplication();
    QtCommandApplication(const QtCommandApplication &) = delete;
    QtCommandApplication &operator=(const QtCommandApplication &) = delete;

private:
    std::unique_ptr<QGuiApplication> m_application;
};

} // namespace ostrevik::dump
