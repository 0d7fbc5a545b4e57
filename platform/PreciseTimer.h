// A single-shot timer due at a point of the monotonic clock, to the microsecond. Qt's
// timers count whole milliseconds and the event loop rounds its wait up: a wait for the
// rest of a millisecond would spin the loop, and a spinning thread on a busy machine
// loses its turn just when it is due. This one sleeps in the loop until the kernel's
// timer wakes it (a timer file descriptor watched by a socket notifier).
#pragma once
#include <functional>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

class TPreciseTimer : public QObject {
public:
    explicit TPreciseTimer(QObject *parent = nullptr);
    ~TPreciseTimer() override;

    // Fires once, ns nanoseconds from now (at once when ns <= 0).
    void StartIn(qint64 ns);
    void Stop();
    bool IsActive() const { return m_active; }
    std::function<void()> OnTimeout;

private:
    void Fire();
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_fallback;  // where the kernel gives no timer descriptor
    bool m_active = false;
};
