#include "tests/devices/LineClient.h"
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <QEventLoop>

namespace {
constexpr int PauseMs = 50;
constexpr int EndPauseMs = 500;

speed_t Speed(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 4800: return B4800;
    case 19200: return B19200;
    default: return B9600;
    }
}
}  // namespace

TLineClient::TLineClient(const QString &device, int baud, int tickMs) : m_baud(baud), m_tickMs(tickMs)
{
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) return;
    termios t{};
    if (::tcgetattr(m_fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, Speed(baud));
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Readable(); });
    for (QTimer *t : {&m_pause, &m_repeat, &m_end}) {
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    // Qt's timers count whole milliseconds and round the wait up: the timer takes the whole
    // ones, the rest passes in turns of the loop.
    connect(&m_pause, &QTimer::timeout, this, [this] {
        if (m_clock.nsecsElapsed() < m_dueNs) m_pause.start(0);
        else SendNow();
    });
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (!AnswerBegun()) {
            m_repeating = true;
            SendNow();
        }
        else m_repeat.start(m_tickMs);
    });
    connect(&m_end, &QTimer::timeout, this, [this] { Finish(true); });
}

TLineClient::~TLineClient()
{
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

void TLineClient::SendNow()
{
    const QByteArray f = Request();
    m_sendsOfRequest = m_repeating ? m_sendsOfRequest + 1 : 1;
    m_repeating = false;
    m_in.clear();
    if (::write(m_fd, f.constData(), size_t(f.size())) == f.size()) ++Sends;
    // The tick from the request's last byte on the line.
    m_repeat.start(m_tickMs + int((f.size() * 10 * 1000 + m_baud - 1) / m_baud));
}

void TLineClient::Readable()
{
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0) break;
        m_in.append(buf, int(n));
    }
    // The quiet before the next request counts from the last byte received.
    if (m_pause.isActive()) {
        m_dueNs = m_clock.nsecsElapsed() + qint64(PauseMs) * 1'000'000;
        m_pause.start(PauseMs - 1);
    }
    if (!m_done) Take();
}

void TLineClient::Next()
{
    m_repeat.stop();
    m_dueNs = m_clock.nsecsElapsed() + qint64(PauseMs) * 1'000'000;
    m_pause.start(PauseMs - 1);
}

void TLineClient::End()
{
    m_repeat.stop();
    m_end.start(EndPauseMs);
}

void TLineClient::Finish(bool ok)
{
    m_endNs = m_clock.nsecsElapsed();
    m_repeat.stop();
    m_pause.stop();
    m_done = true;
    m_ok = ok;
    if (m_loop) m_loop->quit();
}

bool TLineClient::Run(int boundMs)
{
    m_done = m_ok = false;
    Sends = 0;
    m_repeating = false;
    m_in.clear();
    m_clock.start();
    SendNow();
    // The loop waits blocked for its next event, as a program's own loop does.
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    if (!m_done) loop.exec();
    m_loop = nullptr;
    m_repeat.stop();
    m_pause.stop();
    m_end.stop();
    return m_done && m_ok;
}
