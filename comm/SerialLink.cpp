/*
 * Carries bytes between the one port and the handlers of the running session. Received bytes go
 * into a ring, are trimmed to a frame start and reach the route that an open window or CommState
 * selects; while m_dispatching or m_pausing is set they wait in the port for a queued retry. An
 * outgoing frame waits in m_pending, later ones in m_queued, and moves to m_inFlight until a timer
 * writes it after a pause. A request discards input older than itself. A lost carrier ends the
 * session, and a lost port drops the waiting frames.
 */
#include "comm/SerialLink.h"
#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <sys/ioctl.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include "comm/LineWatch.h"
#include "comm/PortWait.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/TApplication.h"

TSerialPort *SerialPort = nullptr;

TCarrierWatch &CarrierWatch()
{
    static TCarrierWatch watch;
    return watch;
}

namespace {
bool IsFrameStart(std::uint8_t b)
{
    switch (b) {
    case 1: case 13: case 162: case 164: case 178: case 180: case 194: case 196: case 255:
        return true;
    default:
        return false;
    }
}

// The link's one port: when its last frame was written and how long it takes on the line.
QElapsedTimer LastWrite;
int LastWriteLineMs = 0;
void NoteWrite(const TComm64 &port, int bytes)
{
    LastWrite.start();
    LastWriteLineMs = port.Opened() ? LineMs(port, bytes) : 0;
}

// Reported outside the receive path; the link goes on.
void ReportHandlerError(const std::exception &e)
{
    const QString what = QString::fromLocal8Bit(e.what());
    LogLine(QStringLiteral("Rx handler error: ") + what);
    QTimer::singleShot(0, [what] { TApplication::ReportError(what); });
}

// Sets the flag for a scope, also when an exception leaves it. The end writes false rather than
// the earlier value, so scopes on one flag must not nest; RxChar and RunAsHandler look at
// m_dispatching before they set it.
struct TFlag {
    bool &f;
    explicit TFlag(bool &flag) : f(flag) { f = true; }
    ~TFlag() { f = false; }
};
}

TSerialPort::TSerialPort(QObject *parent) : QObject(parent), m_comm(this)
{
    m_comm.OnRxCharSignal = [this](TComm64 *s, std::int32_t n) { RxChar(s, n); };
    m_comm.OnCTSSignal = [this](TComm64 *s, bool on) { CtsChanged(s, on); };
    m_comm.OnPortLost = [this](TComm64 *) { PortLost(); };
    m_comm.OnRLSDSignal = [this](TComm64 *) { CarrierChanged(); };
    m_comm.OnDSRSignal = [this](TComm64 *, bool) { ModemLinesChanged(); };
    m_comm.MonitorEvents = EvSet(evCTS) | EvSet(evDSR) | EvSet(evRlsd) | EvSet(evRxChar) | EvSet(evRxFlag);
    m_comm.ReadBufferSize = 1024;
    m_comm.WriteBufferSize = 1024;
    m_writeTimer.OnTimeout = [this] { WriterWrite(); };
    m_clock.start();
}

TSerialPort::~TSerialPort()
{
    // The loss and receive callbacks are cleared before Close, so closing the port cannot call
    // PortLost or RxChar on a link that is going away.
    m_writeTimer.Stop();
    m_comm.OnPortLost = nullptr;
    m_comm.OnRxCharSignal = nullptr;
    m_comm.Close();
    if (SerialPort == this) SerialPort = nullptr;
}

// ---- ring ---------------------------------------------------------------

std::uint16_t TSerialPort::Available() const
{
    // Equal indexes mean an empty ring, so at most RxRingSize - 1 bytes can be held. With 512
    // places, head 5 and tail 510 give 5 + 512 - 510 = 7 unread bytes.
    return m_head >= m_tail ? static_cast<std::uint16_t>(m_head - m_tail)
                            : static_cast<std::uint16_t>(m_head + RxRingSize - m_tail);
}

std::uint16_t TSerialPort::RingAdd(int index, int n)
{
    // C++ keeps the sign in %, so a negative sum needs the ring size added back: index 3 and n =
    // -5 give -2, then 510 in a ring of 512.
    const int r = (index + n) % RxRingSize;
    return static_cast<std::uint16_t>(r < 0 ? r + RxRingSize : r);
}

bool TSerialPort::PeekBytes(std::uint8_t *destination, int n) const
{
    if (n <= 0 || n > Available()) return false;
    for (int i = 0; i < n; ++i) destination[i] = m_ring[RingAdd(m_tail, i)];
    return true;
}

bool TSerialPort::ReadBytes(std::uint8_t *destination, int n)
{
    if (!PeekBytes(destination, n)) return false;
    m_tail = RingAdd(m_tail, n);
    return true;
}

std::uint8_t TSerialPort::PeekByte(int n) const
{
    if (n < 1 || n > Available()) RaiseRangeError("ring position", n, 1, Available());
    return m_ring[RingAdd(m_tail, n - 1)];
}

std::int32_t TSerialPort::FindPatternOffset(const QByteArray &pattern) const
{
    const int avail = Available();
    if (pattern.isEmpty() || avail < pattern.size()) return -1;
    // The unread bytes in order (they may wrap past the end of the ring).
    std::array<std::uint8_t, RxRingSize> unread{};
    PeekBytes(unread.data(), avail);
    return FindInBuffer(pattern, unread.data(), avail) - 1;
}

// Gives a place in m_ring, not a distance from the tail: with the tail at 510 and the pattern 4
// bytes on, the result is 2. SkipTo needs the offset form, SetTail this one.
std::int32_t TSerialPort::FindPattern(const QByteArray &pattern) const
{
    const std::int32_t off = FindPatternOffset(pattern);
    return off < 0 ? -1 : RingAdd(m_tail, off);
}

void TSerialPort::SetTail(int index)
{
    // Ring indexes are taken modulo the ring size (a found index + 1 may be 512).
    const std::uint16_t t = RingAdd(index, 0);
    // Only unread bytes may be dropped: the new tail lies between tail and head.
    if (RingAdd(t, -m_tail) > Available()) RaiseRangeError("ring tail", index, m_tail, m_head);
    m_tail = t;
}

int TSerialPort::FindByte(std::uint8_t b) const
{
    const int avail = Available();
    for (int off = 0; off < avail; ++off)
        if (m_ring[RingAdd(m_tail, off)] == b) return off;
    return -1;
}

// A negative offset empties the ring, so the result of FindByte can be passed straight in: no such
// byte means nothing to keep. An offset above Available() would move the tail past the head.
void TSerialPort::SkipTo(int offset)
{
    if (offset < 0) m_tail = m_head;
    else m_tail = RingAdd(m_tail, offset);
}

void TSerialPort::Append(const std::uint8_t *bytes, int n)
{
    int dropped = 0;
    for (int i = 0; i < n; ++i) {
        if (Available() == RxRingSize - 1) {  // full: the oldest unread byte goes
            m_tail = RingAdd(m_tail, 1);
            ++dropped;
        }
        m_ring[m_head] = bytes[i];
        m_head = RingAdd(m_head, 1);
    }
    // Dropped bytes count too, so m_received - Available() stays the stream position of the byte
    // at the tail, which PausesInUnread relies on.
    m_received += static_cast<std::uint64_t>(n);
    if (dropped) LogLine(QStringLiteral("Rx buffer overflow, %1 oldest bytes dropped").arg(dropped));
}

// ---- transmit -------------------------------------------------------------

void TSerialPort::Send(const std::uint8_t *bytes, int count)
{
    if (count < 1 || count > TxBufferSize) RaiseRangeError("transmit length", count, 1, TxBufferSize);
    const QByteArray frame(reinterpret_cast<const char *>(bytes), count);
    // The newest frame replaces just one other: the last queued frame if there is one, else the
    // pending frame. Frames queued earlier and the one in m_inFlight still go out. The request
    // mark is cleared here, and SendRequest sets it again for its own frame.
    if (!m_queued.isEmpty()) {
        m_queued.last() = frame;  // replaces the last frame not yet taken
        m_queuedRequests.last() = false;
    } else {
        m_pending = frame;        // replaces a pending frame
        m_pendingRequest = false;
        // A frame sent while received bytes are handled answers them: its pause
        // counts from their last byte, not from the end of the handling.
        m_pendingQuiet = m_dispatching;
    }
    // The writer takes the frame at once unless a write is under way; its pause
    // counts from here, however late the wake runs.
    if (!m_signalled) m_signalledNs = m_clock.nsecsElapsed();
    m_signalled = true;
    if (!m_writeTimer.IsActive() && !m_wakeQueued) {
        // The writer wakes once the current handler has returned.
        m_wakeQueued = true;
        QTimer::singleShot(0, this, &TSerialPort::WriterWake);
    }
}

void TSerialPort::Send(const QByteArray &bytes)
{
    Send(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<int>(bytes.size()));
}

void TSerialPort::SendAfterQuiet(const QByteArray &bytes)
{
    Send(bytes);
    // A frame that landed in m_queued gets no quiet mark; WriterWrite gives it a whole pause after
    // the write before it.
    if (m_queued.isEmpty()) m_pendingQuiet = true;
}

void TSerialPort::SendQueued(const QByteArray &bytes)
{
    // A frame in m_inFlight does not count here: Send then fills the free m_pending and replaces
    // nothing. Otherwise the frame joins m_queued without a wake of its own, since WriterWrite
    // moves the queue on.
    if (m_pending.isEmpty() && m_queued.isEmpty()) {
        Send(bytes);
        return;
    }
    if (bytes.isEmpty() || bytes.size() > TxBufferSize) RaiseRangeError("transmit length", int(bytes.size()), 1, TxBufferSize);
    m_queued << bytes;
    m_queuedRequests << false;
}

void TSerialPort::SendRequest(const QByteArray &bytes, bool afterQuiet)
{
    // Bytes received before a request cannot answer it, so they are dropped at three points: here,
    // in RxChar while the request waits, and in WriterWrite or FlushPending just before it is
    // written. The mark is set after Send because Send clears it.
    Send(bytes);
    if (!m_queued.isEmpty()) m_queuedRequests.last() = true;
    else m_pendingRequest = true;
    if (afterQuiet && m_queued.isEmpty()) m_pendingQuiet = true;
    DropBeforeRequest("at its send");
}

void TSerialPort::SendRequestQueued(const QByteArray &bytes)
{
    if (m_pending.isEmpty() && m_queued.isEmpty()) {
        SendRequest(bytes);
        return;
    }
    SendQueued(bytes);
    m_queuedRequests.last() = true;
}

bool TSerialPort::RequestWaiting() const
{
    return (m_inFlightRequest && !m_inFlight.isEmpty()) || (m_pendingRequest && !m_pending.isEmpty()) ||
           m_queuedRequests.contains(true);
}

void TSerialPort::DropBeforeRequest(const char *when)
{
    const int ring = Available();
    DropAll();
    // RxChar searched the ring's bytes for the carrier text when it read them; those still in the
    // port have not been searched, so that is done before the purge.
    const int port = m_comm.Opened() ? m_comm.InQueueWithDriver() : 0;
    if (port > 0) {
        // Dropped unread, yet a lost carrier among them still ends the session.
        if (CarrierTextIn(PortInput())) {
            m_carrierText = true;
            QueueCarrierCheck();
        }
        m_comm.PurgeRx();
        m_droppedUnread += static_cast<std::uint64_t>(port);
    }
    m_droppedBeforeRequests += static_cast<std::uint64_t>(ring + port);
    // Counted only: a reply may carry identifiers.
    if (ring + port > 0)
        LogLine(QStringLiteral("Rx: %1 bytes from before the request dropped %2").arg(ring + port).arg(QLatin1String(when)));
}

void TSerialPort::WriterWake()
{
    m_wakeQueued = false;
    if (!m_signalled || m_writeTimer.IsActive()) return;
    m_signalled = false;
    if (m_comm.Opened() && !m_pending.isEmpty()) {
        m_inFlight = m_pending;
        m_inFlightRequest = m_pendingRequest;
        m_pending.clear();
        m_pendingRequest = false;
        int pause = m_pauseMs;
        if ((CommState == modem_ || InModemStates(CommState)) && !LocalLink) pause += m_modemExtraMs;
        // Quiet: the line has been quiet for part of the pause already; else the
        // part of it since the send has passed.
        const qint64 fromNs = m_pendingQuiet ? m_lineBusyUntilNs : m_signalledNs;
        const qint64 nowNs = m_clock.nsecsElapsed();
        // With a pause of 50 ms and a Send 20 ms ago, 30 ms are left. A line busy until some time
        // after now would give more than the pause, so the upper limit cuts it to 50 ms; a pause
        // already over gives 0.
        const qint64 leftNs = std::clamp<qint64>(fromNs + qint64(pause) * 1'000'000 - nowNs, 0, qint64(pause) * 1'000'000);
        m_writeDueNs = nowNs + leftNs;
        m_lastPauseMs = pause;
        m_lastPauseLeftNs = leftNs;
        m_pendingQuiet = false;
        m_writeTimer.StartIn(leftNs);
        return;
    }
    if (!m_pending.isEmpty()) {
        // A frame sent while the port is closed is dropped; the response timer still
        // runs, so the session ends with its own no-answer report instead of waiting.
        LogLine(QStringLiteral("Tx dropped: port closed"));
        StartTimeoutSync();
    }
    m_pending.clear();
    m_pendingRequest = false;
    m_pendingQuiet = false;
    m_queued.clear();
    m_queuedRequests.clear();
    UpdateStatus();
}

void TSerialPort::WriterWrite()
{
    // A wake before the write is due (the timer's clock and ours apart by a part of a
    // microsecond) waits out the rest.
    if (const qint64 left = m_writeDueNs - m_clock.nsecsElapsed(); left > 0) {
        m_writeTimer.StartIn(left);
        return;
    }
    // Taken out of m_inFlight before the write, so a FlushPending that ran meanwhile would find
    // nothing to send a second time.
    const QByteArray frame = m_inFlight;
    m_inFlight.clear();
    if (m_inFlightRequest) DropBeforeRequest("at its write");
    m_inFlightRequest = false;
    m_comm.Write(reinterpret_cast<const std::uint8_t *>(frame.constData()), static_cast<std::int32_t>(frame.size()));
    NoteWrite(m_comm, static_cast<int>(frame.size()));
    NoteWritten(frame);
    StartTimeoutSync();
    UpdateStatus();
    // One queued frame moves up with its request mark and counts as signalled, so the wake below,
    // or one already queued, starts its pause. This repeats after each write until m_queued is
    // empty.
    if (m_pending.isEmpty() && !m_queued.isEmpty()) {
        m_pending = m_queued.takeFirst();
        m_pendingRequest = m_queuedRequests.takeFirst();
        m_signalled = true;
    }
    // A frame that waited for this write gets its whole pause from now.
    if (m_signalled) m_signalledNs = m_clock.nsecsElapsed();
    if (m_signalled && !m_wakeQueued) WriterWake();
}

bool TSerialPort::InputWaiting() const
{
    return Available() > 0 || m_comm.InQueueWithDriver() > 0;
}

// Must agree with the skipping in RxChar: a modem session or the KV-6 start takes 0x01 alone,
// modem_ takes any byte, and the other states take the list in IsFrameStart.
bool TSerialPort::CanBeginFrame(std::uint8_t b)
{
    if (InModemStates(CommState) || CommState == start_rs_kv6_) return b == 0x01;
    if (CommState != modem_) return IsFrameStart(b);
    return true;
}

QByteArray TSerialPort::ArrivedSince(std::uint64_t mark)
{
    // mark is an earlier value of m_received. With 120 received, a mark of 100 and 40 unread, the
    // last 20 unread bytes are fresh; with 15 unread, all 15 are, the other 5 having left the
    // ring. Bytes still in the port follow, without being taken from it.
    const int avail = Available();
    const std::uint64_t since = m_received > mark ? m_received - mark : 0;
    const int fresh = since < std::uint64_t(avail) ? int(since) : avail;
    QByteArray arrived;
    arrived.reserve(fresh);
    for (int off = avail - fresh; off < avail; ++off) arrived += char(m_ring[RingAdd(m_tail, off)]);
    return arrived + PortInput();
}

QByteArray TSerialPort::PortInput()
{
    if (!m_comm.Opened() || m_comm.InQueueWithDriver() == 0) return QByteArray();
    // Looked at in the port with every handler held.
    const bool was = m_pausing;
    m_pausing = true;
    const QByteArray port = m_comm.PeekInput();
    m_pausing = was;
    // RxChar ignored any signal that came during the look, so the input is dispatched again,
    // unless an outer pause will do so at its end.
    if (!was) DispatchHeldInput();
    return port;
}

qint64 TSerialPort::MsSinceInput() const
{
    if (m_lastInputNs < 0) return std::numeric_limits<qint32>::max();
    return (m_clock.nsecsElapsed() - m_lastInputNs) / 1'000'000;
}

void TSerialPort::NoteLineIdle()
{
    // The time is taken before the look: a hold-up between them may only shorten the pause.
    const qint64 now = m_clock.nsecsElapsed();
    // The last moment at which the port was seen empty. Measured from m_lastInputNs it proves a
    // silence of at least that length, which RxChar records before the next bytes and
    // PausesInUnread reads.
    if (m_comm.Opened() && m_comm.InQueueWithDriver() == 0) m_idleSeenNs = now;
}

QList<int> TSerialPort::PausesInUnread(int ms) const
{
    QList<int> at;
    const int avail = Available();
    const std::uint64_t tail = m_received - std::uint64_t(avail);
    const qint64 limit = qint64(ms) * 1'000'000;
    // With 100 received and 10 unread the tail stands at 90, so a pause noted at 95 comes out as
    // offset 5. One right before the first unread byte is left out, as it splits nothing. A
    // silence after the last byte is reported as the offset avail.
    for (const TPause &p : m_pauses)
        if (p.ns > limit && p.at > tail && p.at < m_received) at << int(p.at - tail);
    if (avail > 0 && m_lastInputNs >= 0 && m_idleSeenNs - m_lastInputNs > limit) at << avail;
    return at;
}

qint64 MsSinceFrameOnLine()
{
    if (!LastWrite.isValid()) return std::numeric_limits<qint32>::max();
    // Negative while the frame is still leaving: written 5 ms ago with 20 ms of line time gives
    // -15.
    return LastWrite.elapsed() - LastWriteLineMs;
}

void TSerialPort::NoteWritten(const QByteArray &bytes)
{
    // Written out means handed to the driver: the bytes take their line time after that.
    m_lineBusyUntilNs = m_clock.nsecsElapsed() + qint64(LineMs(m_comm, static_cast<std::int32_t>(bytes.size()))) * 1'000'000;
    emit Written(bytes);
}

void TSerialPort::StartTimeoutSync()
{
    if (m_host.StartTimeout) m_host.StartTimeout();
}

// ---- port -----------------------------------------------------------------

bool TSerialPort::OpenComm(TPortRecord &record)
{
    const QString name = record.Name();
    if (m_comm.Opened() && TComm64::DevicePath(name) != TComm64::DevicePath(m_comm.DeviceName)) {
        // Another device is open: its settings stay as they are.
        LogLine(QStringLiteral("Port %1 not opened: %2 is open").arg(name, m_comm.DeviceName));
        return false;
    }
    m_head = m_tail = 0;
    m_rxLast.clear();
    m_carrierText = false;
    Cts = true;
    // The indexes from the record are checked before their casts; a bad one is logged and the port
    // keeps its earlier setting, so one damaged byte does not stop the opening.
    SetParity(record.Parity);
    if (record.StopBits <= sb2_0) m_comm.SetStopbits(static_cast<TStopbits>(record.StopBits));
    else LogLine(QStringLiteral("Port %1: bad stop bits %2").arg(name).arg(record.StopBits));
    if (record.DataBits <= da8) m_comm.SetDatabits(static_cast<TDatabits>(record.DataBits));
    else LogLine(QStringLiteral("Port %1: bad data bits %2").arg(name).arg(record.DataBits));
    SetBaud(record.Baud);
    if (record.DataBits <= da8) m_comm.SetDatabits(static_cast<TDatabits>(record.DataBits));
    m_comm.DeviceName = name;
    if (!m_comm.Opened()) {
        m_comm.Open();
        if (m_comm.Opened()) ++m_opens;
    }
    // The line states of now are the baseline: a line that is already off at opening is no loss,
    // only a later change from on to off is.
    m_carrier = m_comm.Carrier();
    m_carrierDropped = false;
    m_modemLines = ModemLinesOn();
    m_modemLinesDropped = false;
    if (m_comm.Opened()) {
        record.Open = 1;
        m_comm.SetDTR(record.DTR != 0);
        m_comm.SetRTS(record.RTS != 0);
    }
    UpdateStatus();
    return m_comm.Opened();
}

void TSerialPort::Close()
{
    FlushPending();
    if (m_comm.Opened()) m_comm.Close();
}

void TSerialPort::HangUp()
{
    if (!m_comm.Opened()) return;
    FlushPending();
    // While this is set, the queued carrier check returns without acting; the marks it would read
    // are cleared below.
    const TFlag hanging(m_hangingUp);
    static const std::uint8_t ath[4] = {'A', 'T', 'H', 13};
    m_comm.Write(ath, 4);
    LogLine(QStringLiteral("Tx: ATH"));
    Pause(m_hangAtMs);
    // Pause runs the event loop, in which the port may be lost, so its state is asked again before
    // each further step.
    if (m_comm.Opened()) {
        m_comm.SetDTR(false);
        Pause(m_hangDtrMs);
    }
    if (m_comm.Opened()) {
        m_comm.SetDTR(true);
        m_comm.PurgeRx();
    }
    // The carrier our own hang-up dropped is no loss.
    m_carrierDropped = false;
    m_carrierText = false;
    m_rxLast.clear();
    m_carrier = m_comm.Carrier();
    m_modemLines = ModemLinesOn();
    m_modemLinesDropped = false;
}

void TSerialPort::FlushPending()
{
    // Writes at once what waits for its pause: the frame in flight, then a signalled pending one,
    // joined in one write. Frames in m_queued stay there. Old input is dropped once if either
    // frame is a request, and the response timer starts once.
    m_writeTimer.Stop();
    QByteArray out = m_inFlight;
    bool request = m_inFlightRequest && !m_inFlight.isEmpty();
    m_inFlight.clear();
    m_inFlightRequest = false;
    if (m_signalled) {
        out += m_pending;
        request = request || (m_pendingRequest && !m_pending.isEmpty());
        m_pending.clear();
        m_pendingRequest = false;
        m_signalled = false;
    }
    if (!out.isEmpty() && m_comm.Opened()) {
        if (request) DropBeforeRequest("at its write");
        // Comm().Write returns once the port has sent the bytes (waitForBytesWritten).
        m_comm.Write(reinterpret_cast<const std::uint8_t *>(out.constData()), static_cast<std::int32_t>(out.size()));
        NoteWrite(m_comm, static_cast<int>(out.size()));
        NoteWritten(out);
        StartTimeoutSync();
    }
}

void TSerialPort::Pause(int ms)
{
    FlushPending();
    if (ms <= 0) return;
    // The loop keeps timers and port signals running, but RxChar and the carrier check hold back
    // while m_pausing is set. The earlier value is put back, so the end of an inner pause does not
    // release an outer one.
    const bool was = m_pausing;
    m_pausing = true;
    QEventLoop loop;
    QTimer t;
    t.setSingleShot(true);
    t.setTimerType(Qt::PreciseTimer);
    connect(&t, &QTimer::timeout, &loop, &QEventLoop::quit);
    t.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_pausing = was;
    DispatchHeldInput();
}

void TSerialPort::Hold(bool on)
{
    if (on) {
        ++m_holds;
        m_pausing = true;
        return;
    }
    // Holds are counted: after two Hold(true) calls only the second Hold(false) lets input
    // through. A release without a hold does nothing.
    if (m_holds == 0 || --m_holds > 0) return;
    m_pausing = false;
    DispatchHeldInput();
}

void TSerialPort::CarrierChanged()
{
    const bool on = m_comm.Carrier();
    // The fall is remembered even if the carrier comes back before the queued check runs.
    if (m_carrier && !on) m_carrierDropped = true;
    m_carrier = on;
    QueueCarrierCheck();
}

bool TSerialPort::ModemLinesOn() const
{
    const std::optional<int> lines = m_comm.ModemStatus();
    // A status that cannot be read counts as on, so that it does not look like a lost modem;
    // otherwise both CTS and DSR must be on.
    return !lines || ((*lines & TIOCM_CTS) && (*lines & TIOCM_DSR));
}

void TSerialPort::ModemLinesChanged()
{
    const bool on = ModemLinesOn();
    if (m_modemLines && !on) m_modemLinesDropped = true;
    m_modemLines = on;
    QueueCarrierCheck();
}

void TSerialPort::QueueCarrierCheck()
{
    if ((!m_carrierDropped && !m_carrierText && !m_modemLinesDropped) || m_carrierCheckQueued) return;
    // Taken once the current handler has returned; a dispatch or a pause that
    // is still running queues it again when it ends.
    m_carrierCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_carrierCheckQueued = false;
        if ((!m_carrierDropped && !m_carrierText && !m_modemLinesDropped) || m_dispatching || m_pausing || m_hangingUp) return;
        // The text is named first, then DCD, then CTS/DSR; modem is true only when the last is the
        // sole sign. The return above leaves the marks set, so a check queued later still finds
        // them.
        const bool text = m_carrierText, modem = m_modemLinesDropped && !m_carrierDropped && !text;
        m_carrierDropped = m_carrierText = m_modemLinesDropped = false;
        const QString what = text ? QStringLiteral("RX NO CARRIER") : modem ? QStringLiteral("CTS/DSR off") : QStringLiteral("DCD off");
        if (EndOnCarrierLoss(what) || !modem) return;
        // Not in a session: a wait of the modem's (dialling, the answer) ends as well.
        const TCarrierWatch &watch = CarrierWatch();
        if (watch.ModemActive && watch.ModemOff && watch.ModemActive()) {
            LogLine(what);
            const auto off = watch.ModemOff;
            off();
        }
    });
}

bool TSerialPort::CarrierTextIn(const QByteArray &bytes)
{
    static const QByteArray text = QByteArrayLiteral("NO CARRIER");
    if (bytes.isEmpty()) return false;
    // The text may be split between reads: CR LF "NO CARR" is kept, joins "IER" CR LF, and the
    // match is found at 2. The 11 bytes kept hold one line end and the ten characters, so a
    // closing line end that comes in the next read still completes it.
    const QByteArray seen = m_rxLast + bytes;
    // The modem's result stands on a line of its own (a line end before and after it);
    // the same letters inside a frame are the panel's bytes or noise, not the modem.
    const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    bool found = false;
    for (qsizetype at = seen.indexOf(text, 1); at > 0 && !found; at = seen.indexOf(text, at + 1)) {
        const qsizetype after = at + text.size();
        found = lineEnd(seen[at - 1]) && after < seen.size() && lineEnd(seen[after]);
    }
    // A text found is taken once; the bytes kept are too few to hold it whole with its line ends.
    m_rxLast = found ? QByteArray() : seen.right(text.size() + 1);
    return found;
}

bool TSerialPort::EndOnCarrierLoss(const QString &what)
{
    const TCarrierWatch &carrier = CarrierWatch();
    if (!carrier.Active || !carrier.Lost || !carrier.Active()) return false;
    // The modem lost the line: the session ends now, not after its time-outs.
    LogLine(what);
    // A copy is called, since the handler may set a new Lost and so destroy the function it runs
    // in.
    const auto lost = carrier.Lost;
    lost();
    return true;
}

void TSerialPort::DispatchHeldInput()
{
    QueueCarrierCheck();
    // Input that came during the pause is dispatched once the caller has returned.
    if (!m_pausing && m_comm.Opened() && m_comm.InQueue() > 0 && !m_redispatchQueued) {
        // One retry is queued at a time. It checks the state again when it runs, as a new dispatch
        // or pause may have begun.
        m_redispatchQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_redispatchQueued = false;
            if (m_comm.Opened() && !m_dispatching && !m_pausing) RxChar(&m_comm, m_comm.InQueue());
        });
    }
}

void TSerialPort::SetParity(int index)
{
    if (index < paNone || index > paSpace) {
        LogLine(QStringLiteral("Port: bad parity %1").arg(index));
        return;
    }
    m_comm.SetParity(static_cast<TParity>(index));
}

void TSerialPort::SetBaud(int index)
{
    if (index < cbr110 || index > cbr921600) {
        LogLine(QStringLiteral("Port: bad speed index %1").arg(index));
        return;
    }
    m_comm.SetBaudRate(static_cast<TBaudRate>(index));
}

void TSerialPort::CtsChanged(TComm64 *, bool state)
{
    Cts = state;
    ModemLinesChanged();
}

void TSerialPort::RefreshCts()
{
    if (m_comm.Opened()) Cts = m_comm.CTS();
}

void TSerialPort::PortLost()
{
    const QString name = m_comm.DeviceName;
    m_writeTimer.Stop();
    m_inFlight.clear();
    m_pending.clear();
    m_queued.clear();
    m_inFlightRequest = m_pendingRequest = false;
    m_queuedRequests.clear();
    m_signalled = false;
    for (TPortRecord *r : {m_host.PortRS, m_host.ModemRS})
        if (r && r->Open && r->Name().compare(name, Qt::CaseInsensitive) == 0) r->Open = 0;
    // What waits on the port for the device goes first; the loss is then said once.
    ClosePortWaits();
    if (m_host.PortLost) m_host.PortLost(Tekst(txt::PortLostText).arg(name));
    UpdateStatus();
}

// ---- routing --------------------------------------------------------------

void TSerialPort::SetRoute(TLinkRoute route, TLinkRouteHandler handler)
{
    m_routes.at(static_cast<std::size_t>(route)) = std::move(handler);
}

bool TSerialPort::RouteActive(TLinkRoute r) const
{
    const TLinkRouteHandler &h = m_routes.at(static_cast<std::size_t>(r));
    // An unset route is inactive, and one with Run alone is active at all times. One with Active
    // alone can still claim the bytes in RxChar, though RunRoute then has nothing to call.
    if (!h.Run && !h.Active) return false;
    return !h.Active || h.Active();
}

bool TSerialPort::RunRoute(TLinkRoute r)
{
    const TLinkRouteHandler &h = m_routes.at(static_cast<std::size_t>(r));
    if (!h.Run || (h.Active && !h.Active())) return false;
    const auto run = h.Run;  // the handler may replace its own route
    run(m_batch);
    return true;
}

void TSerialPort::RxChar(TComm64 *, std::int32_t count)
{
    if (!m_hasHost || count <= 0) return;
    if (m_dispatching || m_pausing) return;  // waits in the port until the dispatch or pause ends
    try {
        const TFlag guard(m_dispatching);
        QByteArray buf(count, '\0');
        const std::int32_t got = m_comm.Read(reinterpret_cast<std::uint8_t *>(buf.data()), count);
        if (got > 0) {
            buf.truncate(got);
            // The silence is stored with m_received before Append raises it, which is the stream
            // position of the first byte after the silence. The oldest of more than 32 is
            // forgotten.
            if (m_lastInputNs >= 0 && m_idleSeenNs > m_lastInputNs) {
                m_pauses.append({m_received, m_idleSeenNs - m_lastInputNs});
                if (m_pauses.size() > 32) m_pauses.removeFirst();
            }
            m_lastInputNs = m_clock.nsecsElapsed();
            m_lineBusyUntilNs = std::max(m_lineBusyUntilNs, m_lastInputNs);
        } else {
            buf.clear();
        }
        Append(reinterpret_cast<const std::uint8_t *>(buf.constData()), static_cast<int>(buf.size()));
        m_batch = buf;
        // Looked for in what came, not in the ring: a handler may have taken the text's first part.
        const bool carrierText = CarrierTextIn(buf);

        // Stays true while the bytes may go on to DispatchFrame. The branches below are tried in
        // order and the first that applies decides, so a waiting request goes before every window.
        bool route7 = true;
        if (RequestWaiting()) {
            // Bytes before a request answer nothing of it; a lost carrier still counts.
            if (!carrierText || !EndOnCarrierLoss(QStringLiteral("RX NO CARRIER")))
                DropBeforeRequest("while it waits");
            route7 = false;
        } else if (IsWirelessCtl(DeviceType) && RouteActive(TLinkRoute::LiveLevels)) {
            // Every byte of a live level stream is a sample; the batch ends here.
            RunRoute(TLinkRoute::LiveLevels);
            DropAll();
            route7 = false;
        } else if (RouteActive(TLinkRoute::ModuleWindow)) {
            SkipTo(FindByte('$'));
            if (Available() >= 4) RunRoute(TLinkRoute::ModuleWindow);
            route7 = false;
        } else if (RouteActive(TLinkRoute::WirelessWindow)) {
            while (Available() >= 3 && !(PeekByte(1) == 0xFF && PeekByte(2) == 0xFF)) m_tail = RingAdd(m_tail, 1);
            // The ring now begins with two 0xFF bytes or holds at most two bytes, which stay
            // because the pair may be split between two reads.
            QByteArray unread(Available(), '\0');
            if (!unread.isEmpty()) PeekBytes(reinterpret_cast<std::uint8_t *>(unread.data()), static_cast<int>(unread.size()));
            const TLinkRouteHandler &w = m_routes.at(static_cast<std::size_t>(TLinkRoute::WirelessWindow));
            LogLine(QStringLiteral("Rx: ") + (w.Trace ? w.Trace(unread) : HexDump(unread)));
            if (Available() >= 5) RunRoute(TLinkRoute::WirelessWindow);
            route7 = false;
        } else if (RouteActive(TLinkRoute::LocalWait)) {
            if (Available() < 5) {
                route7 = false;
            } else if (FindByte(0x01) < 0) {
                // Five bytes without 0x01 are taken as a wrong speed: the index changes from 3 to
                // 4 or back, the record and the port follow, and the bytes read at the old speed
                // are dropped.
                LocalBaudIndex = LocalBaudIndex == 3 ? 4 : 3;
                if (m_host.PortRS) m_host.PortRS->Baud = LocalBaudIndex;
                SetBaud(LocalBaudIndex);
                DropAll();
                route7 = false;
            } else {
                static const std::uint8_t bang = '!';
                Send(&bang, 1);
            }
        }
        if (route7 && carrierText && EndOnCarrierLoss(QStringLiteral("RX NO CARRIER")))
            route7 = false;
        if (route7) {
            if (CommState != modem_) {
                int off = 0;
                const int avail = Available();
                while (off < avail && !IsFrameStart(m_ring[RingAdd(m_tail, off)])) ++off;
                SkipTo(off < avail ? off : -1);
            }
            if (InModemStates(CommState) || CommState == start_rs_kv6_) {
                // Here only 0x01 starts a frame, and a run of them counts as one: 01 01 01 59
                // becomes 01 59 before a handler sees it.
                SkipTo(FindByte(0x01));
                while (Available() >= 2 && PeekByte(2) == 0x01) m_tail = RingAdd(m_tail, 1);
            }
            // A shorter rest stays in the ring and is looked at again with the next bytes.
            if (Available() >= 3) DispatchFrame();
        }
    } catch (const std::exception &e) {
        ReportHandlerError(e);
    }
    UpdateStatus();
    QueueCarrierCheck();
    // Bytes that came while the handlers ran are dispatched now.
    if (m_comm.Opened() && m_comm.InQueue() > 0 && !m_redispatchQueued) {
        m_redispatchQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_redispatchQueued = false;
            if (m_comm.Opened() && !m_dispatching && !m_pausing) RxChar(&m_comm, m_comm.InQueue());
        });
    }
}

void TSerialPort::RunAsHandler(const std::function<void()> &fn)
{
    if (!fn) return;
    if (m_dispatching || m_pausing) {
        // Tried again after a millisecond until no dispatch or pause runs. fn then runs as a
        // receive handler does: input waits in the port, and a Send inside it counts its pause
        // from the last line activity.
        QTimer::singleShot(1, this, [this, fn] { RunAsHandler(fn); });
        return;
    }
    try {
        const TFlag guard(m_dispatching);
        fn();
    } catch (const std::exception &e) {
        ReportHandlerError(e);
    }
    UpdateStatus();
    QueueCarrierCheck();
    DispatchHeldInput();
}

void TSerialPort::DispatchFrame()
{
    // These two routes take the bytes whatever CommState says, so they are asked before it.
    if (RunRoute(TLinkRoute::RsConnect)) return;
    if (RunRoute(TLinkRoute::RadioWindow)) return;
    bool handled = false;
    bool dropIfNone = true;
    switch (CommState) {
    case odczyt_:
    case zda_odczyt_:
        handled = RunRoute(TLinkRoute::RsRead);
        break;
    case zapis_:
        handled = RunRoute(TLinkRoute::RsWrite);
        break;
    case online_:
        handled = RunRoute(TLinkRoute::OnlineRs);
        break;
    case LCDrd_:
    case LCDwr_:
        handled = RunRoute(TLinkRoute::LcdReply);
        break;
    case modem_:
    case modem_ready_:
        // Modem text need not begin with a frame start, so bytes that no route took are kept for
        // the next batch.
        dropIfNone = false;
        if (ModemPhase == 1) RunRoute(TLinkRoute::ModemInit);
        else if (ModemPhase == 2) RunRoute(TLinkRoute::ModemText);
        else if (ModemPhase == 3) RunRoute(SessionOf(DeviceType) == TFamilySession::Kv5 ? TLinkRoute::Kv5Reply : TLinkRoute::SessionReply);
        break;
    case modem_odczyt_:
    case modem_zapis_:
    case modem_online_:
        handled = RunRoute(SessionOf(DeviceType) == TFamilySession::Kv5 ? TLinkRoute::Kv5Reply : TLinkRoute::SessionReply);
        break;
    case start_rs_kv6_:
        handled = RunRoute(TLinkRoute::PanelHello);
        break;
    default:
        break;
    }
    // Bytes nobody takes are skipped one by one.
    if (!handled && dropIfNone && Available() > 0) m_tail = RingAdd(m_tail, 1);
}

void TSerialPort::UpdateStatus()
{
    TLinkStatus st;
    const bool modemOpen = m_host.ModemRS && m_host.ModemRS->Open;
    // With 512 places the position runs over the whole ring for a direct port and over 512 / 8 =
    // 64 for an open modem, so the gauge then wraps eight times per turn of the ring.
    st.G2Max = RxRingSize / (7 * (modemOpen ? 1 : 0) + 1);
    st.G2Position = m_head % st.G2Max;
    st.G3Max = RxRingSize;
    st.G3Position = Available();

    switch (CommState) {
    case odczyt_: case zda_odczyt_: case modem_odczyt_:
        G1.Caption = Tekst(txt::GaugeRead) + QStringLiteral(": ");
        break;
    case zapis_: case modem_zapis_:
        G1.Caption = Tekst(txt::GaugeWrite);
        break;
    default:
        G1.Caption = WritePending ? Tekst(txt::GaugeWrite) : QString();
    }
    if (CommState == stop_ || CommState == online_ || CommState == modem_ || CommState == modem_ready_) {
        G1.Tag = -1;
        G1.Position = 0;
        G1.ShowText = false;
    } else {
        G1.ShowText = true;
    }

    if (!WritePending) {
        if (G1.Tag >= 0) {
            int d = Available();
            // In a modem read the first 16 unread bytes do not count as progress: 20 unread give a
            // step of 4.
            if (CommState == modem_odczyt_) d = d > 15 ? d - 16 : 0;
            if (d > ProgressStepMax) d = ProgressStepMax;
            // Position stops at Max, and below that it moves only as far as Tag; a Tag of -1, set
            // above for the idle states, holds it still.
            if (G1.Position + d > G1.Max) G1.Position = G1.Max;
            else if (G1.Tag >= G1.Position + d) G1.Position += d;
        }
        QString panel;
        if (modemOpen) {
            panel = Tekst(txt::ModemOnPort) + m_host.ModemRS->Name();
            st.G2Color = LinkColor::clGreen;
            st.G2FontColor = LinkColor::clYellow;
        } else {
            panel = m_host.PortRS ? m_host.PortRS->Name() : QString();
            if (m_host.PortRS && m_host.PortRS->Open) {
                // The speed the port runs at (a device's forced speed is not in the record).
                const int baud = m_comm.Opened() ? int(m_comm.BaudRate()) : m_host.PortRS->Baud;
                st.G2Color = baud == cbr2400 ? LinkColor::clNavy : LinkColor::clGreen;
                st.G2FontColor = (!IsKv10Plus(DeviceType) || Cts) ? LinkColor::clYellow : LinkColor::clOrange;
            } else {
                st.G2Color = LinkColor::clGray;
                st.G2FontColor = LinkColor::clGray;
            }
        }
        st.PortPanel = panel;
        st.PortPanelChanged = panel != m_lastPortPanel;
        m_lastPortPanel = panel;
    }
    st.G1 = G1;
    if (m_host.UpdateStatus) m_host.UpdateStatus(st);
}

QByteArray Unread(const TSerialPort &link)
{
    // A copy of the unread bytes in order; the ring keeps them.
    QByteArray b(link.Available(), '\0');
    if (!b.isEmpty()) link.PeekBytes(reinterpret_cast<std::uint8_t *>(b.data()), static_cast<int>(b.size()));
    return b;
}
