/*
 * Opens a pseudo-terminal and plays the device on its master side from the test's event loop.
 * Device bytes pass the filter, when one is set, and reach the line through WriteRaw; program
 * bytes arrive through a read notifier, are logged whole, then filtered and handed to OnData. The
 * slave is held open beside the master, so that the line settings can be read back from it. The
 * wait functions at the end turn the event loop, without which no notifier or timer here fires.
 */
#include "tests/devices/Pty.h"
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include "platform/T10Settings.h"

TPty::TPty()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw mode, or the terminal layer would echo the device's bytes back to the master and
    // translate line ends and control characters in binary frames.
    termios t {};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Readable reads until EAGAIN, so the master had to be made non-blocking first; otherwise its
    // last read would hang the event loop.
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TPty::Readable);
}

TPty::~TPty()
{
    CloseMaster();
    if (m_slave >= 0) ::close(m_slave);
}

void TPty::Attach(const QString &portName) const
{
    TRegistry ports(QStringLiteral("Software\\Velmo\\Tovra10\\Ports"));
    ports.Write(portName, m_slavePath);
}

void TPty::Write(const QByteArray &bytes)
{
    if (m_filter) {
        m_filter->DeviceWrite(bytes);
        return;
    }
    WriteRaw(bytes);
}

void TPty::WriteRaw(const QByteArray &bytes)
{
    if (m_master < 0) return;
    // The kernel may take only part of the bytes. A full buffer gives EAGAIN, and the loop then
    // sleeps and tries again without turning the event loop.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (w > 0) done += w;
        else if (w < 0 && errno == EAGAIN) QThread::msleep(1);
        else break;
    }
    if (OnWritten) OnWritten(bytes);
}

void TPty::WriteChunks(const QList<QByteArray> &pieces, int delayMs)
{
    QPointer<TPty> self(this);
    // The timers all start now, so piece i is due at i times delayMs: with 20 ms, three pieces go
    // out at 0, 20 and 40 ms. A filter sees each piece as a write of its own.
    for (int i = 0; i < pieces.size(); ++i) {
        const QByteArray p = pieces[i];
        if (i == 0) Write(p);
        // Precise: a coarse timer may move a late piece by 5 % of its delay, more than the gap.
        else QTimer::singleShot(delayMs * i, Qt::PreciseTimer, this, [self, p] { if (self) self->Write(p); });
    }
}

void TPty::Readable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            const QByteArray chunk(buf, n);
            m_received += chunk;
            if (!m_filter) {
                if (OnData) OnData(chunk);
                continue;
            }
            const QByteArray through = m_filter->ProgramBytes(chunk);
            if (!through.isEmpty() && OnData) OnData(through);
            continue;
        }
        if (n < 0 && errno == EAGAIN) return;
        // EIO: no slave is open at the moment; wait for the next one.
        m_notifier->setEnabled(false);
        // A master without an open slave stays ready for reading, and an enabled notifier would
        // spin the loop. CloseMaster may run within the 20 ms, hence the look at m_notifier.
        QTimer::singleShot(20, this, [this] { if (m_notifier) m_notifier->setEnabled(true); });
        return;
    }
}

void TPty::ArmThief()
{
    // One thief at a time. m_thief turns null when the spent notifier is deleted, and a new one
    // can be armed after that.
    if (m_slave < 0 || m_thief) return;
    // A descriptor of its own: the port's blocking mode stays as it is.
    const int fd = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    m_thief = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_thief, &QSocketNotifier::activated, this, [this, fd] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) m_stolen.append(buf, n);
        // The reader's last call is a non-blocking one that found nothing: errno stays
        // EAGAIN for the port's read that follows (it finds nothing and fails no call).
        int p[2];
        // Reading an empty non-blocking pipe sets errno to EAGAIN without touching the line. The
        // value is kept in e because the two closes may overwrite errno.
        if (::pipe2(p, O_NONBLOCK) == 0) {
            [[maybe_unused]] const ssize_t none = ::read(p[0], buf, 1);
            const int e = errno;
            ::close(p[0]);
            ::close(p[1]);
            errno = e;
        }
        // Once: the next bytes are the port's again.
        m_thief->setEnabled(false);
        m_thief->deleteLater();
        ::close(fd);
    });
}

int TPty::SlaveBaud() const
{
    // The speed belongs to the terminal, not to a descriptor, so what the program set through its
    // own open shows here too.
    if (m_slave < 0) return 0;
    termios t {};
    if (::tcgetattr(m_slave, &t) != 0) return 0;
    switch (::cfgetospeed(&t)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

void TPty::SetReading(bool on)
{
    if (m_notifier) m_notifier->setEnabled(on);
}

void TPty::CloseMaster()
{
    if (m_master < 0) return;
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number. The reset members let the destructor call this again after a test did.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_master);
    m_master = -1;
}

bool WaitFor(const std::function<bool()> &cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is looked at before the clock, so a state already reached counts even with a
    // timeout of 0. The short sleep keeps an idle wait from taking a whole core.
    while (!cond()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

bool WaitInLoop(const std::function<bool()> &cond, int timeoutMs)
{
    if (cond()) return true;
    // Looked at each time the loop is about to block: after every turn that handled
    // something, and never a wake of its own.
    QEventLoop loop;
    const QMetaObject::Connection look = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                                          &loop, [&] {
                                                              if (cond()) loop.quit();
                                                          });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    QObject::disconnect(look);
    // The condition decides, not what ended the loop: a state that came together with the limit
    // still counts.
    return cond();
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}
