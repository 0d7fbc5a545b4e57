// The event loop's turns in the print tests: the longest stand while a gauge lives, and a wait
// for a state that keeps the loop turning.
#pragma once
#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// The longest time between two turns of the event loop while it lives (a 1 ms timer's gaps).
class TLoopGaps {
public:
    TLoopGaps()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start(1);
    }
    qint64 LongestMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the event loop until done() holds; false after boundMs.
inline bool RunUntil(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
