// The event loop's turns: the longest stand while a gauge lives, the time lost to stands, whether
// the loop stood still through a span, and a wait for a state that keeps the loop turning.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// The turns of the event loop while it lives (a timer's timeouts, periodMs apart when nothing
// holds the loop up).
class TLoopGaps {
public:
    using TClock = std::chrono::steady_clock;
    explicit TLoopGaps(int periodMs = 1) : m_periodMs(periodMs), m_start(TClock::now())
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_since.restart();
            m_longest = std::max(m_longest, gap);
            m_lost += std::max<qint64>(0, gap - m_periodMs);
            m_turns.push_back(TClock::now());
        });
        m_since.start();
        m_timer.start(periodMs);
    }
    // Ends the gauge: its figures stay as they are now.
    void Stop()
    {
        if (!m_timer.isActive()) return;
        m_longest = LongestMs();
        m_lost = LostMs();
        m_timer.stop();
        m_end = TClock::now();
    }
    qint64 LongestMs() const { return m_timer.isActive() ? std::max(m_longest, m_since.elapsed()) : m_longest; }
    // How late the loop came to its turns, summed: what any timer of this thread due meanwhile
    // may have come late by on a machine busy with other work.
    qint64 LostMs() const { return m_timer.isActive() ? m_lost + std::max<qint64>(0, m_since.elapsed() - m_periodMs) : m_lost; }
    // The loop never turned from `from` to `to`, a span of at least minMs while the gauge lived.
    bool StoodThrough(TClock::time_point from, TClock::time_point to, int minMs) const
    {
        from = std::max(from, m_start);
        to = std::min(to, m_timer.isActive() ? TClock::now() : m_end);
        if (to - from < std::chrono::milliseconds(minMs)) return false;
        const auto next = std::upper_bound(m_turns.begin(), m_turns.end(), from);
        return next == m_turns.end() || *next >= to;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    int m_periodMs;
    qint64 m_longest = 0, m_lost = 0;
    TClock::time_point m_start, m_end;
    std::vector<TClock::time_point> m_turns;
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
