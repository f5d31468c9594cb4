#pragma once

#include <memory>

class QCoreApplication;

namespace ostrevik::dump
{

// The Qt application object a command that draws or uses Qt SQL needs, for the length of
// that command only: the plain decoding commands start no Qt at all, so their output and
// start-up stay what they were. A command that only reaches the archive loads no platform
// plugin; one that draws (fonts need one) always draws offscreen, whatever the environment
// names, since a batch tool may run where there is no screen.
class QtCommandApplication
{
public:
    enum class Use { Data, Drawing };

    explicit QtCommandApplication(Use use);
    ~QtCommandApplication();
    QtCommandApplication(const QtCommandApplication &) = delete;
    QtCommandApplication &operator=(const QtCommandApplication &) = delete;

private:
    // Qt keeps these for the application's life and takes its own options out of them.
    int m_argc = 0;
    char *m_argv[4] = {};
    std::unique_ptr<QCoreApplication> m_application;
};

} // namespace ostrevik::dump
