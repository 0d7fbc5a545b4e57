#include "tests/wireless/RbzReferenceClient.h"
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <QEventLoop>

TRbzReferenceClient::TRbzReferenceClient(const QString &device)
{
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) return;
    termios t{};
    if (::tcgetattr(m_fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B9600);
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
        if (m_in.isEmpty()) SendNow();
        else m_repeat.start(200);
    });
    connect(&m_end, &QTimer::timeout, this, [this] {
        m_done = true;
        if (m_loop) m_loop->quit();
    });
}

TRbzReferenceClient::~TRbzReferenceClient()
{
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

QByteArray TRbzReferenceClient::Request() const
{
    QByteArray f;
    f += char(0xFF);
    f += char(0xFF);
    f += char(m_write ? 11 : 3);
    f += char(m_write ? 1 : 0);
    f += char(m_block);
    if (m_write) f += QByteArray(8, char(0));
    unsigned sum = 0;
    for (char c : f) sum += std::uint8_t(c);
    f += char(sum & 0xFF);
    return f;
}

void TRbzReferenceClient::SendNow()
{
    const QByteArray f = Request();
    m_in.clear();
    if (::write(m_fd, f.constData(), size_t(f.size())) == f.size()) ++Sends;
    m_repeat.start(200 + (f.size() * 10 * 1000 + 9599) / 9600);
}

void TRbzReferenceClient::Readable()
{
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0) break;
        m_in.append(buf, int(n));
    }
    while (m_in.size() >= 2 && !(std::uint8_t(m_in[0]) == 0xFF && std::uint8_t(m_in[1]) == 0xFF)) m_in.remove(0, 1);
    if (m_in.size() < 3) return;
    const int len = std::uint8_t(m_in[2]);
    if (m_in.size() < len + 3) return;
    const QByteArray frame = m_in.left(len + 3);
    m_in.remove(0, len + 3);
    if (std::uint8_t(frame[3]) != (m_write ? 1 : 0) || std::uint8_t(frame[4]) != m_block) return;
    m_repeat.stop();
    if (++m_block > 176) {
        m_end.start(500);
        return;
    }
    m_dueNs = m_clock.nsecsElapsed() + 50'000'000;
    m_pause.start(49);
}

double TRbzReferenceClient::Pass(bool write, int boundMs)
{
    m_write = write;
    m_block = 0;
    m_done = false;
    Sends = 0;
    m_in.clear();
    m_clock.start();
    SendNow();
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    loop.exec();
    m_loop = nullptr;
    return m_done ? double(m_clock.nsecsElapsed()) / 1e6 : -1;
}
