#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

// How late a 5 ms timer of the GUI thread comes, at worst, while `until` is false: the longest
// the events of the windows waited for the thread.
inline double LongestStallMs(const std::function<bool()> &until)
{
    constexpr qint64 kBeat = 5;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(static_cast<int>(kBeat));
    QElapsedTimer since;
    qint64 worst = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        worst = std::max(worst, since.nsecsElapsed() - kBeat * 1000000);
        since.restart();
    });
    since.start();
    timer.start();
    while (!until())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worst = std::max(worst, since.nsecsElapsed() - kBeat * 1000000);
    return static_cast<double>(worst) / 1e6;
}
