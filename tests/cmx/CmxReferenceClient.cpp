#include "tests/cmx/CmxReferenceClient.h"
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include "cmx/CmxLink.h"
#include "tests/devices/Pty.h"

namespace {
constexpr int TickMs = 500;   // the session's tick: a request unanswered that long is asked again
constexpr int PauseMs = 50;   // quiet on the line before each request
constexpr int EndPauseMs = 500;

speed_t Speed(int baud)
{
    switch (baud) {
    case 4800: return B4800;
    case 19200: return B19200;
    default: return B9600;
    }
}
}

TCmxReferenceClient::TCmxReferenceClient(const QString &device, int baud) : m_baud(baud)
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
        if (!m_in.contains('$')) SendNow();
        else m_repeat.start(TickMs);
    });
    connect(&m_end, &QTimer::timeout, this, [this] { Finish(true); });
}

TCmxReferenceClient::~TCmxReferenceClient()
{
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

QByteArray TCmxReferenceClient::Payload() const
{
    if (m_step == TStep::LogIn) return char(CmxLogin) + m_code;
    QByteArray p;
    const int a = m_block * CmxBlockSize;
    p += char(m_step == TStep::Write ? CmxWriteBlockCmd : CmxReadBlockCmd);
    p += char((a >> 8) & 0xFF);
    p += char(a & 0xFF);
    if (m_step == TStep::Write) p += Image.mid(a, CmxBlockSize);
    return p;
}

void TCmxReferenceClient::SendNow()
{
    const QByteArray f = CmxFrameChars(Payload());
    m_in.clear();
    if (::write(m_fd, f.constData(), size_t(f.size())) == f.size()) ++Sends;
    m_repeat.start(TickMs + int((f.size() * 10 * 1000 + m_baud - 1) / m_baud));
}

void TCmxReferenceClient::Finish(bool ok)
{
    m_repeat.stop();
    m_pause.stop();
    m_done = true;
    m_ok = ok;
}

void TCmxReferenceClient::Readable()
{
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0) break;
        m_in.append(buf, int(n));
    }
    if (m_done) return;
    const int s = int(m_in.indexOf('$'));
    if (s < 0) {
        m_in.clear();
        return;
    }
    const int e = int(m_in.indexOf("\r\n", s));
    if (e < 0) return;
    const TCmxRxFrame r = CmxParseFrame(m_in.mid(s, e - s));
    m_in.remove(0, e + 2);
    if (!r.Ok || r.Payload.isEmpty()) return;
    const std::uint8_t code = std::uint8_t(r.Payload[0]);
    if (m_step == TStep::LogIn) {
        if (code == 0x81) Finish(true);
        else if (code == 0x82) Finish(false);
        return;
    }
    if (m_step == TStep::Read) {
        if (code != 0x83 || r.Payload.size() != 1 + CmxBlockSize) return;
        Image.replace(m_block * CmxBlockSize, CmxBlockSize, r.Payload.mid(1));
    } else if (code != 0x84) {
        return;
    }
    m_repeat.stop();
    if (++m_block >= m_blocks) {
        m_end.start(EndPauseMs);
        return;
    }
    m_dueNs = m_clock.nsecsElapsed() + qint64(PauseMs) * 1'000'000;
    m_pause.start(PauseMs - 1);
}

bool TCmxReferenceClient::Run(int boundMs)
{
    m_done = m_ok = false;
    Sends = 0;
    m_in.clear();
    m_clock.start();
    SendNow();
    WaitInLoop([this] { return m_done; }, boundMs);
    m_endNs = m_clock.nsecsElapsed();
    m_repeat.stop();
    m_pause.stop();
    m_end.stop();
    return m_done && m_ok;
}

bool TCmxReferenceClient::LogIn(const QByteArray &code, int boundMs)
{
    m_step = TStep::LogIn;
    m_code = code;
    return Run(boundMs);
}

double TCmxReferenceClient::Pass(bool write, int blocks, int boundMs)
{
    m_step = write ? TStep::Write : TStep::Read;
    m_block = 0;
    m_blocks = blocks;
    if (!Run(boundMs)) return -1;
    return double(m_endNs) / 1e6;
}
