/*
 * Waits on a kernel timer through the event loop and reports one expiry per start. StartIn first
 * cancels what is pending, then arms the descriptor, or the millisecond QTimer when there is no
 * descriptor or arming fails. Both ways end in Fire, which m_active lets through once.
 */
#include "platform/PreciseTimer.h"
#include <sys/timerfd.h>
#include <unistd.h>
#include <cstdint>
#include <QSocketNotifier>

TPreciseTimer::TPreciseTimer(QObject *parent) : QObject(parent)
{
    m_fallback.setSingleShot(true);
    m_fallback.setTimerType(Qt::PreciseTimer);
    connect(&m_fallback, &QTimer::timeout, this, [this] { Fire(); });
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations)) return;
        Fire();
    });
}

TPreciseTimer::~TPreciseTimer()
{
    // The notifier goes first, while the descriptor it watches is still open.
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

void TPreciseTimer::StartIn(qint64 ns)
{
    Stop();
    m_active = true;
    if (m_fd < 0) {
        // Rounded up so the wait is not cut short: 1'000'001 ns becomes 2 ms.
        m_fallback.start(int(std::max<qint64>(0, (ns + 999'999) / 1'000'000)));
        return;
    }
    // A zero value would disarm the timer: the earliest time is one nanosecond.
    ns = std::max<qint64>(1, ns);
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(ns / 1'000'000'000);
    spec.it_value.tv_nsec = long(ns % 1'000'000'000);
    if (::timerfd_settime(m_fd, 0, &spec, nullptr) != 0) m_fallback.start(int((ns + 999'999) / 1'000'000));
}

void TPreciseTimer::Stop()
{
    m_active = false;
    m_fallback.stop();
    if (m_fd < 0) return;
    const itimerspec off{};
    ::timerfd_settime(m_fd, 0, &off, nullptr);
    // An expiry not read yet must not fire a later start.
    std::uint64_t expirations = 0;
    while (::read(m_fd, &expirations, sizeof expirations) > 0) {
    }
}

void TPreciseTimer::Fire()
{
    if (!m_active) return;
    // Cleared before the call, so a StartIn made inside OnTimeout stays active.
    m_active = false;
    if (OnTimeout) OnTimeout();
}
