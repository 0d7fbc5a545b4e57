/*
 * Drives one serial port through QSerialPort and turns its notifications into calls of the
 * handlers. Open finds the device path, opens it, applies the stored line settings, takes over
 * MonitorEvents and starts the modem-line watch, in that order. Input, line changes, sent output
 * and errors then meet in DoEvent, which passes on only the events chosen at open. m_probing keeps
 * expected failures away from OnErrorOccurred, and DeviceGone decides there whether an error ends
 * the connection or the port goes on reading.
 */
#include "comm/async64.h"
#include "comm/LineWatch.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include "core/CommLog.h"
#include "platform/T10Error.h"
#include "platform/T10Settings.h"

namespace {
// Errors raised inside a probe are expected and reported by the caller.
struct TProbe {
    bool &flag;
    bool old;
    explicit TProbe(bool &f) : flag(f), old(f) { flag = true; }
    // Puts back the value found, not false: Open has the flag set already when ApplyBaud makes its
    // own probe, and it must still be set afterwards.
    ~TProbe() { flag = old; }
};

// Indexed by TBaudRate, so the order must follow that enum: cbr2400 is 3 and picks 2400.
constexpr qint32 BaudValues[13] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400,
                                   57600, 115200, 230400, 460800, 921600};
}

std::uint32_t EventMaskOf(TC32EventType events)
{
    // In the order of TC32EventState, whose numbering differs from the EvMask bits: evRxChar is 6,
    // so 0x40 in the set becomes RxChar, 0x0001.
    static const std::uint32_t bits[9] = {EvMask::Break, EvMask::Cts, EvMask::Dsr, EvMask::Err,
                                          EvMask::Ring, EvMask::Rlsd, EvMask::RxChar,
                                          EvMask::RxFlag, EvMask::TxEmpty};
    std::uint32_t m = 0;
    for (int i = 0; i < 9; ++i)
        if (events & (1u << i)) m |= bits[i];
    return m;
}

TComm64::TComm64(QObject *owner) : QObject(owner)
{
    connect(&m_port, &QSerialPort::readyRead, this, &TComm64::OnReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &TComm64::OnErrorOccurred);
    // bytesWritten comes for each portion sent; TxEmpty is raised only when nothing is left in the
    // port's buffer.
    connect(&m_port, &QSerialPort::bytesWritten, this, [this](qint64) {
        if (m_port.bytesToWrite() == 0) DoEvent(EvMask::TxEmpty);
    });
    m_linePoll.setTimerType(Qt::PreciseTimer);
    connect(&m_linePoll, &QTimer::timeout, this, &TComm64::PollLines);
}

TComm64::~TComm64()
{
    OnPortLost = nullptr;
    Close();
}

QString TComm64::DevicePath(const QString &name)
{
    QString n = name.trimmed();
    // A leading Windows device prefix of four characters is cut off, so that the bare port name is
    // looked up.
    if (n.startsWith(QLatin1String("\\\\.\\"))) n = n.mid(4);
    {
        TRegistry ports(QStringLiteral("Software\\Velmo\\Tovra10\\Ports"));
        QString p = ports.ReadString(n);
        if (p.isEmpty()) {
            // Port names are not case sensitive ("Com2" and "COM2").
            const QStringList keys = ports.ChildKeys();
            for (const QString &k : keys)
                if (k.compare(n, Qt::CaseInsensitive) == 0) p = ports.ReadString(k);
        }
        if (!p.isEmpty()) return p;
    }
    return RulePath(n);
}

// COM counts from 1 and the device nodes from 0: COM1 gives /dev/ttyS0, while USB0 gives
// /dev/ttyUSB0. COM0, a number of four digits or any other name gives an empty string, which Open
// reports as an unknown port name.
QString TComm64::RulePath(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1String("\\\\.\\"))) n = n.mid(4);
    if (n.startsWith('/')) return n;
    static const QRegularExpression re(QStringLiteral("^(COM|USB|ACM)(\\d{1,3})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(n);
    if (!m.hasMatch()) return QString();
    const QString kind = m.captured(1).toUpper();
    const int num = m.captured(2).toInt();
    if (kind == QLatin1String("COM")) return num >= 1 ? QStringLiteral("/dev/ttyS%1").arg(num - 1) : QString();
    if (kind == QLatin1String("USB")) return QStringLiteral("/dev/ttyUSB%1").arg(num);
    return QStringLiteral("/dev/ttyACM%1").arg(num);
}

void TComm64::SetPortsSetting(const QString &name, const QString &path)
{
    TRegistry ports(QStringLiteral("Software\\Velmo\\Tovra10\\Ports"));
    // Any spelling of the name is replaced by this one.
    const QStringList keys = ports.ChildKeys();
    for (const QString &k : keys)
        if (k.compare(name, Qt::CaseInsensitive) == 0) ports.Remove(k);
    const QString p = path.trimmed();
    // A path equal to the rule's own is not stored, since DevicePath falls back to RulePath when
    // it finds no entry.
    if (!p.isEmpty() && p != RulePath(name)) ports.Write(name, p);
}

bool TComm64::Opened() const { return m_port.isOpen(); }

void TComm64::NoteOpenFailure(const QString &path)
{
    // The node itself says which: gone, or not ours to read and write (the port's own
    // error names a lock or a busy device as a permission too).
    const QByteArray node = QFile::encodeName(path);
    struct stat st {};
    if (::stat(node.constData(), &st) != 0 && errno == ENOENT) {
        m_openFailure = TOpenFailure::NoDevice;
        // strerror gets the constant because errno may change in the calls between the test and
        // this line.
        m_openFailureText = QString::fromLocal8Bit(std::strerror(ENOENT));
    } else if (::access(node.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        // access was the last call to set errno in this branch's test, so its reason is the one
        // kept. The group is noted as well, being what can give a user the right to the node.
        m_openFailure = TOpenFailure::Permission;
        m_openFailureText = QString::fromLocal8Bit(std::strerror(errno));
        m_openFailureGroup = QFileInfo(path).group();
    } else {
        m_openFailure = TOpenFailure::Other;
        m_openFailureText = m_port.errorString();
    }
}

void TComm64::LogFailure(const QString &what)
{
    // The text is taken before clearError, which resets it.
    LogLine(QStringLiteral("Port %1: %2 (%3)").arg(DeviceName, what, m_port.errorString()));
    m_port.clearError();
}

bool TComm64::ApplyBaud()
{
    // A closed port is no failure: the value stays in its member and Open applies it. The other
    // three Apply methods do the same.
    if (!m_port.isOpen()) return true;
    const TProbe probe(m_probing);
    if (m_port.setBaudRate(BaudValues[m_baud])) return true;
    LogFailure(QStringLiteral("speed %1 not set").arg(BaudValues[m_baud]));
    return false;
}

bool TComm64::ApplyParity()
{
    if (!m_port.isOpen()) return true;
    const TProbe probe(m_probing);
    // Indexed by TParity, so the order must match the enum; the stop-bit table below depends on
    // TStopbits in the same way.
    static const QSerialPort::Parity map[5] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                               QSerialPort::EvenParity, QSerialPort::MarkParity,
                                               QSerialPort::SpaceParity};
    if (m_port.setParity(map[m_parity])) return true;
    LogFailure(QStringLiteral("parity %1 not set").arg(int(m_parity)));
    return false;
}

bool TComm64::ApplyStopbits()
{
    if (!m_port.isOpen()) return true;
    const TProbe probe(m_probing);
    static const QSerialPort::StopBits map[3] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                 QSerialPort::TwoStop};
    if (m_port.setStopBits(map[m_stop])) return true;
    LogFailure(QStringLiteral("stop bits %1 not set").arg(int(m_stop)));
    return false;
}

bool TComm64::ApplyDatabits()
{
    if (!m_port.isOpen()) return true;
    const TProbe probe(m_probing);
    // QSerialPort has no setting for 4 data bits. The refusal leaves the port as it was, and the
    // first entry of the table below only keeps the index in step: da5 is 1 and da8 is 4.
    if (m_data == da4) {
        LogLine(QStringLiteral("Port %1: 4 data bits not supported").arg(DeviceName));
        return false;
    }
    static const QSerialPort::DataBits map[5] = {QSerialPort::Data5, QSerialPort::Data5,
                                                 QSerialPort::Data6, QSerialPort::Data7,
                                                 QSerialPort::Data8};
    if (m_port.setDataBits(map[m_data])) return true;
    LogFailure(QStringLiteral("data bits not set"));
    return false;
}

void TComm64::SetBaudRate(TBaudRate v)
{
    // Checked before it is stored, because m_baud is used as an index into BaudValues without
    // another check. The three setters below guard their tables in the same way.
    if (v > cbr921600) RaiseRangeError("baud index", v, 0, cbr921600);
    m_baud = v;
    ApplyBaud();
}

void TComm64::SetParity(TParity v)
{
    if (v > paSpace) RaiseRangeError("parity index", v, 0, paSpace);
    m_parity = v;
    ApplyParity();
}

void TComm64::SetStopbits(TStopbits v)
{
    if (v > sb2_0) RaiseRangeError("stop bits index", v, 0, sb2_0);
    m_stop = v;
    ApplyStopbits();
}

void TComm64::SetDatabits(TDatabits v)
{
    if (v > da8) RaiseRangeError("data bits index", v, 0, da8);
    m_data = v;
    ApplyDatabits();
}

bool TComm64::Open()
{
    try {
        // An open port is closed first, so calling Open again reopens it with the current
        // DeviceName and settings.
        Close();
        m_openFailure = TOpenFailure::None;
        m_openFailureText.clear();
        m_openFailureGroup.clear();
        const QString path = DevicePath(DeviceName);
        if (path.isEmpty()) {
            LogLine(QStringLiteral("Port %1: unknown port name").arg(DeviceName));
            return false;
        }
        m_port.setPortName(path);
        // Kept for DeviceGone, which later checks that this node still exists.
        m_path = path;
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        // A failed open is reported by the return value, the log and NoteOpenFailure, so the
        // port's error signal is muted meanwhile.
        m_probing = true;
        const bool ok = m_port.open(QIODevice::ReadWrite);
        m_probing = false;
        if (!ok) {
            LogLine(QStringLiteral("Port %1 (%2) not opened: %3").arg(DeviceName, path, m_port.errorString()));
            NoteOpenFailure(path);
            return false;
        }
        m_lostReported = false;
        m_transients = 0;
        m_port.setReadBufferSize(ReadBufferSize);
        m_probing = true;
        // The results are not used: a setting the driver refuses is logged and the port stays
        // open.
        ApplyBaud();
        ApplyParity();
        ApplyStopbits();
        ApplyDatabits();
        m_probing = false;
        m_port.clearError();
        // Must come before StartLineWatch, which reads m_events to decide whether to poll. A later
        // change of MonitorEvents has no effect until the next Open.
        m_events = MonitorEvents;
        StartLineWatch();
        // Bytes that came before the port was watched still raise an event.
        if (m_port.bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &TComm64::OnReadyRead, Qt::QueuedConnection);
        return true;
    } catch (const std::exception &e) {
        // An exception may arrive while the flag is set; left so, it would silence every later
        // port error.
        m_probing = false;
        LogLine(QStringLiteral("Port %1: %2").arg(DeviceName, QString::fromLocal8Bit(e.what())));
        if (m_port.isOpen()) m_port.close();
        return false;
    }
}

void TComm64::StartLineWatch()
{
    // Modem lines are watched only where they can be read.
    m_linePoll.stop();
    const std::optional<int> lines = ModemStatus();
    m_linesReadable = lines.has_value();
    // The first reading is the baseline for PollLines, so lines already on at open raise no event.
    m_lines = lines.value_or(0);
    if (!m_linesReadable)
        LogLine(QStringLiteral("Port %1: modem lines cannot be read, CTS counts as on").arg(DeviceName));
    const TC32EventType lineEvents = EvSet(evCTS) | EvSet(evDSR) | EvSet(evRing) | EvSet(evRlsd);
    // The timer runs only if the lines can be read, at least one line event is monitored and the
    // interval is above 0. A new interval therefore takes effect the next time the watch is
    // started.
    if (m_linesReadable && (m_events & lineEvents) && m_linePollMs > 0) m_linePoll.start(m_linePollMs);
}

std::optional<int> TComm64::ModemStatus() const
{
    if (!m_port.isOpen()) return std::nullopt;
    // A source that is set replaces the driver completely, even when it returns nothing.
    if (m_statusSource) return m_statusSource();
    const int fd = static_cast<int>(m_port.handle());
    int bits = 0;
    if (fd < 0 || ::ioctl(fd, TIOCMGET, &bits) != 0) return std::nullopt;
    return bits;
}

bool TComm64::Carrier() const { return m_port.isOpen() && m_linesReadable && (m_lines & TIOCM_CAR); }

void TComm64::SetModemStatusSource(TModemStatusSource source)
{
    m_statusSource = std::move(source);
    // The watch is started afresh, as the new source may differ in whether the lines can be read
    // and needs its own baseline.
    if (m_port.isOpen()) StartLineWatch();
}

void TComm64::Close()
{
    // Stopped before the test, so the timer ends even if the port is closed already.
    m_linePoll.stop();
    if (!m_port.isOpen()) return;
    m_port.close();
    m_port.clearError();
}

std::int32_t TComm64::InQueue() const
{
    return m_port.isOpen() ? Narrow<std::int32_t>(m_port.bytesAvailable()) : 0;
}

int LineMs(const TComm64 &port, std::int32_t bytes)
{
    // Start bit, data bits, parity bit and stop bits, in half bits.
    const TStopbits stop = port.Stopbits();
    // Half bits keep 1.5 stop bits a whole number. Databits counts from da4 = 0, hence the 4: with
    // 8 data bits, no parity and one stop bit this is 2 * (1 + 4 + 4 + 0) + 2 = 20, or 10 bits a
    // byte.
    const int halfBits = 2 * (1 + 4 + int(port.Databits()) + (port.Parity() == paNone ? 0 : 1)) +
                         (stop == sb1_0 ? 2 : stop == sb1_5 ? 3 : 4);
    const qint64 baud = BaudValues[port.BaudRate()];
    // Rounded up to a whole millisecond, so the time is never given too short. One byte of 20 half
    // bits at 2400 baud gives (20000 + 4799) / 4800 = 5 ms for a true 4.17. The 64-bit product
    // keeps large byte counts from overflowing.
    return int((qint64(bytes) * halfBits * 1000 + 2 * baud - 1) / (2 * baud));
}

std::int32_t TComm64::InQueueWithDriver() const
{
    if (!m_port.isOpen()) return 0;
    int driver = 0;
    const int fd = static_cast<int>(m_port.handle());
    // If the driver cannot tell, only the port's own buffer is counted.
    if (fd < 0 || ::ioctl(fd, FIONREAD, &driver) != 0) driver = 0;
    return Narrow<std::int32_t>(m_port.bytesAvailable()) + driver;
}

QByteArray TComm64::PeekInput()
{
    if (!m_port.isOpen()) return QByteArray();
    int driver = 0;
    const int fd = static_cast<int>(m_port.handle());
    // A wait of 0 ms does not block; it only lets QSerialPort move the driver's bytes into its own
    // buffer, where peek can see them.
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &driver) == 0 && driver > 0) m_port.waitForReadyRead(0);
    // Tested again because a handler run during the wait may have closed the port.
    return m_port.isOpen() ? m_port.peek(m_port.bytesAvailable()) : QByteArray();
}

std::int32_t TComm64::Read(std::uint8_t *buffer, std::int32_t n)
{
    if (!m_port.isOpen() || n <= 0) return -1;
    // Waits only when the buffer is empty. Whatever is there is then returned, so the result may
    // be less than n and the caller must go on by the count it gets.
    if (m_port.bytesAvailable() == 0 && !m_port.waitForReadyRead(m_ioTimeoutMs)) return -1;
    if (!m_port.isOpen()) return -1;
    const qint64 got = m_port.read(reinterpret_cast<char *>(buffer), n);
    return got > 0 ? static_cast<std::int32_t>(got) : -1;
}

std::int32_t TComm64::Write(const std::uint8_t *buffer, std::int32_t n)
{
    try {
        if (!m_port.isOpen() || n < 0) return -1;
        const qint64 w = m_port.write(reinterpret_cast<const char *>(buffer), n);
        if (w != n) return -1;
        // Starts the sending at once, without waiting for the event loop.
        m_port.flush();
        // Every byte must leave within the time-out.
        QDeadlineTimer deadline(m_ioTimeoutMs);
        while (m_port.isOpen() && m_port.bytesToWrite() > 0) {
            // The rest of one common deadline, so output that leaves in several portions still
            // gets m_ioTimeoutMs in total and not for each portion.
            const qint64 left = deadline.remainingTime();
            if (left <= 0) return -1;
            // A transient refusal leaves the bytes queued: they are waited for while the device is there.
            if (!m_port.waitForBytesWritten(static_cast<int>(left)) && (!m_port.isOpen() || DeviceGone())) return -1;
        }
        // The loop also ends when the port was closed during the wait, and then the bytes do not
        // count as sent.
        return m_port.isOpen() ? n : -1;
    } catch (const std::exception &) {
        return -2;
    }
}

bool TComm64::SetDTR(bool on)
{
    if (!m_port.isOpen()) return false;
    // The sink takes the place of the driver, but only on an open port; a closed one returns false
    // without telling it.
    if (m_dtrSink) {
        m_dtrSink(on);
        return true;
    }
    m_probing = true;
    const bool ok = m_port.setDataTerminalReady(on);
    m_probing = false;
    if (!ok) LogFailure(QStringLiteral("DTR not set"));
    m_port.clearError();
    return ok;
}

bool TComm64::SetRTS(bool on)
{
    if (!m_port.isOpen()) return false;
    m_probing = true;
    const bool ok = m_port.setRequestToSend(on);
    m_probing = false;
    if (!ok) LogFailure(QStringLiteral("RTS not set"));
    m_port.clearError();
    return ok;
}

bool TComm64::CTS()
{
    if (!m_port.isOpen()) return false;
    if (!m_linesReadable) return true;
    // Read anew rather than taken from m_lines, which may be as old as the poll interval. A
    // reading that fails now counts as CTS on, like a port without readable lines.
    const std::optional<int> lines = ModemStatus();
    return lines ? bool(*lines & TIOCM_CTS) : true;
}

void TComm64::PurgeRx()
{
    // Only input is dropped; output still queued goes on being sent.
    if (m_port.isOpen()) m_port.clear(QSerialPort::Input);
}

void TComm64::OnReadyRead()
{
    if (!m_port.isOpen()) return;
    // Only real input ends a row of transient errors. A notification without bytes must not, or a
    // failing line would be logged and read again at once each time.
    if (m_port.bytesAvailable() > 0) m_transients = 0;
    std::uint32_t mask = EvMask::RxChar;
    // The buffer is searched only if the event is monitored and has a handler. peek leaves the
    // bytes in place for the handler to read.
    if ((m_events & EvSet(evRxFlag)) && OnRxFlagSignal &&
        m_port.peek(m_port.bytesAvailable()).contains(static_cast<char>(EventChar)))
        mask |= EvMask::RxFlag;
    DoEvent(mask);
}

void TComm64::PollLines()
{
    if (!m_port.isOpen() || !m_linesReadable) return;
    const std::optional<int> lines = ModemStatus();
    // A failed reading leaves m_lines alone, so a change is still noticed at the next good one.
    if (!lines) return;
    // A bit is 1 where a line differs from the last reading. m_lines is updated before DoEvent,
    // because the handlers are given the new state from it.
    const int changed = *lines ^ m_lines;
    m_lines = *lines;
    std::uint32_t mask = 0;
    if (changed & TIOCM_CTS) mask |= EvMask::Cts;
    if (changed & TIOCM_DSR) mask |= EvMask::Dsr;
    // Ring is raised only when the line goes on; the other three are raised on both edges.
    if ((changed & TIOCM_RNG) && (m_lines & TIOCM_RNG)) mask |= EvMask::Ring;
    if (changed & TIOCM_CAR) mask |= EvMask::Rlsd;
    if (mask) DoEvent(mask);
}

bool TComm64::DeviceGone() const
{
    if (!m_port.isOpen()) return true;
    const int fd = static_cast<int>(m_port.handle());
    // Fails when the descriptor itself is no longer valid.
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) return true;
    termios t {};
    int r;
    // A call interrupted by a signal says nothing about the device and is repeated.
    do {
        r = ::tcgetattr(fd, &t);
    } while (r != 0 && errno == EINTR);
    // Only these codes mean that the device is gone; another failure falls through to the check of
    // the node.
    if (r != 0 && (errno == EIO || errno == ENODEV || errno == ENXIO || errno == EBADF)) return true;
    // An unplugged adapter's node, or a pseudo-terminal whose master closed, is removed.
    struct stat st {};
    if (!m_path.isEmpty() && ::stat(QFile::encodeName(m_path).constData(), &st) != 0 && (errno == ENOENT || errno == ENODEV))
        return true;
    return false;
}

void TComm64::OnErrorOccurred(QSerialPort::SerialPortError e)
{
    // Errors caused by a probe are handled by the code that made it.
    if (e == QSerialPort::NoError || m_probing) return;
    if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError) {
        if (!DeviceGone()) {
            // Transient (a read that found the bytes already taken, a write the driver put
            // off): the port stays open. Qt stops reading after a resource error: reading
            // is started again, and bytes already in the port still raise their event.
            // Errors that repeat with no input between them are logged once and read again
            // after a short wait, so that a line that keeps failing never spins.
            if (m_transients++ == 0)
                LogLine(QStringLiteral("Port %1: %2, port kept (device there)").arg(DeviceName, m_port.errorString()));
            m_port.clearError();
            // Runs later from the event loop, when the port may have been closed, hence the test
            // first.
            const auto readAgain = [this] {
                if (!m_port.isOpen()) return;
                m_port.setReadBufferSize(ReadBufferSize);
                if (m_port.bytesAvailable() > 0) OnReadyRead();
            };
            // The counter was raised above, so 1 means the first error since input last came:
            // reading resumes on the next pass of the event loop. From the second on it waits 20
            // ms.
            if (m_transients == 1) QMetaObject::invokeMethod(this, readAgain, Qt::QueuedConnection);
            else QTimer::singleShot(20, this, readAgain);
            return;
        }
        // The device went away: close once, report once, never spin on it.
        if (m_lostReported) return;
        m_lostReported = true;
        LogLine(QStringLiteral("Port %1: device lost (%2), port closed").arg(DeviceName, m_port.errorString()));
        // Queued so that the port is not closed inside its own error signal. Close comes before
        // OnPortLost, so the handler finds the port closed and may call Open again.
        QMetaObject::invokeMethod(this, [this] {
            Close();
            if (OnPortLost) OnPortLost(this);
        }, Qt::QueuedConnection);
        m_port.clearError();
        // Stop the notifications of the dead descriptor at once.
        m_linePoll.stop();
        return;
    }
    // Read and Write report an expired wait by their return value, so it raises no error event.
    if (e == QSerialPort::TimeoutError) {
        m_port.clearError();
        return;
    }
    // What remains, such as a parity or framing error, goes to OnErrorSignal as QSerialPort's
    // error number.
    const auto word = static_cast<std::int32_t>(e);
    m_port.clearError();
    DoEvent(EvMask::Err, word);
}

void TComm64::DoEvent(std::uint32_t mask, std::int32_t errors)
{
    // Events not monitored are removed here; if nothing is left, no handler runs and Tag keeps its
    // value.
    mask &= EventMaskOf(m_events);
    if (!mask) return;
    // Several bits may be set in one call, and their handlers run in this fixed order. The byte
    // count is what waits at this moment; later handlers see what the first one left unread.
    if ((mask & EvMask::RxChar) && OnRxCharSignal) OnRxCharSignal(this, InQueue());
    if ((mask & EvMask::RxFlag) && OnRxFlagSignal) OnRxFlagSignal(this);
    if ((mask & EvMask::Cts) && OnCTSSignal && m_linesReadable)
        OnCTSSignal(this, bool(m_lines & TIOCM_CTS));
    if ((mask & EvMask::Break) && OnBreakSignal) OnBreakSignal(this);
    if ((mask & EvMask::Dsr) && OnDSRSignal) OnDSRSignal(this, bool(m_lines & TIOCM_DSR));
    if ((mask & EvMask::Err) && OnErrorSignal) OnErrorSignal(this, errors);
    if ((mask & EvMask::Ring) && OnRingSignal) OnRingSignal(this);
    if ((mask & EvMask::Rlsd) && OnRLSDSignal) OnRLSDSignal(this);
    if ((mask & EvMask::TxEmpty) && OnTxEmptySignal) OnTxEmptySignal(this);
    // Set after the handlers, so during a call Tag still holds the mask of the event before.
    Tag = mask;
}
