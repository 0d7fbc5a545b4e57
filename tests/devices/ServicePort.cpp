/*
 * Joins a panel session to a pseudo-terminal as a panel wired directly. StartService starts a
 * timer that calls Tick until the panel has taken a command; program bytes count only at the
 * matching speed, and replies go out in pieces 20 ms apart. The destructor clears both callbacks,
 * so terminal and panel must outlive this object.
 */
#include "tests/devices/ServicePort.h"

TServicePort::TServicePort(TPty &pty, TPanelSession &panel) : m_pty(pty), m_panel(panel)
{
    m_panel.Output = [this](const QList<QByteArray> &pieces) { m_pty.WriteChunks(pieces, 20); };
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

TServicePort::~TServicePort()
{
    m_pty.OnData = nullptr;
    m_panel.Output = nullptr;
}

void TServicePort::StartService()
{
    m_running = true;
    m_heard = false;
    m_clock.start();
    m_timer.start(CallMs);
    Tick();
}

void TServicePort::Tick()
{
    if (!m_running || InSession()) {
        m_timer.stop();
        return;
    }
    if (m_pty.SlaveBaud() != Baud) {
        // The hello at the wrong speed: no byte reads as 0x01.
        ++NoiseCalls;
        m_pty.Write(QByteArray("\x80\x7F\xF8\x80\x7F\xFE", 6));
        // Forgotten here, so that the hello goes out again by itself once the program returns to
        // the right speed.
        m_heard = false;
        return;
    }
    if (!m_heard) SendHello();
}

void TServicePort::SendHello()
{
    m_heard = true;
    ++Hellos;
    HelloAt << m_clock.elapsed();
    const QByteArray h = m_panel.Hello();
    m_pty.Write(Hellos == 1 && FirstHelloCut > 0 ? h.left(FirstHelloCut) : h);
}

void TServicePort::Input(const QByteArray &bytes)
{
    if (!m_running || m_pty.SlaveBaud() != Baud) return;  // sent at another speed: lost
    QByteArray rest = bytes;
    // Only leading "!" are taken: "!!x" brings two hellos and hands "x" to the panel.
    if (!InSession()) {
        // "!" asks for the hello again; it comes as a write of its own.
        while (rest.startsWith('!')) {
            rest.remove(0, 1);
            ++Bangs;
            SendHello();
        }
    }
    if (rest.isEmpty()) return;
    const qsizetype before = m_panel.Commands.size();
    m_panel.Input(rest);
    // One chunk may hold several commands; each gets its own entry, which keeps CommandAt in step
    // with Commands.
    for (qsizetype i = before; i < m_panel.Commands.size(); ++i) CommandAt << m_clock.elapsed();
}
