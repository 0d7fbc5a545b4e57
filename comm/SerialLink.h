// TSerialPort: the program's one serial link. It owns the port component,
// serves the transmit buffer (a pause before every write, a new send
// replacing a frame still pending), keeps the 512-byte receive ring and
// routes every received batch to one handler. Everything runs in the
// user-interface thread; no handler runs inside another.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include "comm/LinkHost.h"
#include "comm/async64.h"
#include "platform/PreciseTimer.h"
#include "core/UnitConst.h"

class TSerialPort : public QObject {
    Q_OBJECT
public:
    explicit TSerialPort(QObject *parent = nullptr);
    ~TSerialPort() override;

    // ---- receive ring (unread bytes run from Tail up to Head) ----
    std::uint16_t Available() const;
    // Input not yet handled: in the ring, or still in the port and its driver.
    bool InputWaiting() const;
    // Bytes put into the ring since the link was made; a mark for ArrivedSince.
    std::uint64_t Received() const { return m_received; }
    // Bytes taken from the port since the link was made: those put into the ring
    // and those dropped unread before a request.
    std::uint64_t Taken() const { return m_received + m_droppedUnread; }
    // Bytes dropped unread as requests went out (the ring's and the port's) since
    // the link was made.
    std::uint64_t DroppedBeforeRequests() const { return m_droppedBeforeRequests; }
    // The bytes that came after the mark and are not yet taken, in order: those
    // in the ring, then those still in the port and its driver (what an answer
    // that has begun to arrive has brought so far). Bytes a handler has already
    // seen (the LF that ends a line taken up to its CR) are before the mark. No
    // handler runs meanwhile.
    QByteArray ArrivedSince(std::uint64_t mark);
    // Bytes still in the port and its driver, not yet in the ring (a copy; no
    // handler runs meanwhile).
    QByteArray PortInput();
    // The byte can begin what the receive routing hands on in the current state:
    // a panel frame's first byte (0x01 in the modem session states), anything in
    // the modem's own state (its texts; the response timer asks the modem window
    // which of them its step takes).
    static bool CanBeginFrame(std::uint8_t b);
    // Time since bytes were last taken from the port (very large when never).
    qint64 MsSinceInput() const;
    // Pauses on the line inside what came: the port is looked at now and, when
    // nothing waits in it or its driver, the line counts as quiet since the last
    // input up to now. A batch read after such a look follows a pause at least
    // that long. Bytes that waited in the driver while the program was held up
    // come together and show no pause (a late read never makes one).
    void NoteLineIdle();
    // Offsets in the unread bytes (as Unread gives them) of the bytes that follow a
    // pause longer than ms; Available() when the line has been seen quiet that long
    // after the last of them.
    QList<int> PausesInUnread(int ms) const;
    static std::uint16_t RingAdd(int index, int n);
    bool ReadBytes(std::uint8_t *destination, int n);
    bool PeekBytes(std::uint8_t *destination, int n) const;
    std::uint8_t PeekByte(int n) const;  // 1 = oldest unread; n must be 1..Available
    std::int32_t FindPattern(const QByteArray &pattern) const;
    std::int32_t FindPatternOffset(const QByteArray &pattern) const;
    std::uint16_t Head() const { return m_head; }
    std::uint16_t Tail() const { return m_tail; }
    std::uint8_t RingByte(int index) const { return m_ring[index]; }
    // Handlers drop bytes by moving the tail forward within the unread bytes
    // (to a found index, one past it, or to the head); the index is taken
    // modulo the ring size, and a tail beyond the head raises ERangeError.
    void SetTail(int index);
    void DropAll() { m_tail = m_head; }

    // ---- link operations ----
    // The writer pause counts from the send; a send made while received bytes
    // are dispatched counts it from their last byte (the answer's end).
    void Send(const std::uint8_t *bytes, int count);
    void Send(const QByteArray &bytes);
    // As Send, but the writer pause is the quiet time on the line before the
    // write: counted from the last byte received or sent, not from now.
    void SendAfterQuiet(const QByteArray &bytes);
    // Queues a frame behind the one pending instead of replacing it: each gets
    // its own writer pause and response-timer start. A later Send replaces the
    // last frame not yet taken.
    void SendQueued(const QByteArray &bytes);
    // A request: what came before it is on the line answers nothing of it.
    // As Send; the unread bytes (the ring's and the port's) are dropped now and
    // again just before it is written, and bytes arriving while it waits for its
    // write are dropped as they come (a lost carrier among them still ends the
    // session). Its answer is then counted from bytes that came after it.
    // afterQuiet: its pause counts as SendAfterQuiet's.
    void SendRequest(const QByteArray &bytes, bool afterQuiet = false);
    // As SendRequest, queued behind the frame pending (as SendQueued).
    void SendRequestQueued(const QByteArray &bytes);
    // A request still waiting for its write.
    bool RequestWaiting() const;
    bool OpenComm(TPortRecord &record);
    // Times the port was opened (a closed port opened again counts anew).
    std::uint32_t Opens() const { return m_opens; }
    void Close();
    // ATH, then DTR low for the hang-up time; bytes already sent go out first.
    void HangUp();
    // Writes out at once what Send has handed over (pending or in its pause)
    // and waits until the port has sent it.
    void FlushPending();
    // A pause between sends or before a port closes: pending bytes are written
    // out first, then a local event loop runs for ms, in which no receive
    // handler runs (input waits in the port and is dispatched afterwards).
    void Pause(int ms);
    // On: no handler runs, as in a pause, until it is off again; input that
    // came meanwhile is dispatched then.
    void Hold(bool on);
    bool Pausing() const { return m_pausing; }
    // Runs fn as a receive handler does: once no handler and no pause runs,
    // with further input held until it returns.
    void RunAsHandler(const std::function<void()> &fn);
    void SetParity(int index);
    void SetBaud(int index);
    void CtsChanged(TComm64 *sender, bool state);
    void RefreshCts();  // CTS state read from the open port
    void RxChar(TComm64 *sender, std::int32_t count);
    void DispatchFrame();
    void UpdateStatus();
    void StartTimeoutSync();

    TComm64 &Comm() { return m_comm; }
    bool Cts = true;       // last known CTS state
    TProgressGauge G1;     // the transfer gauge's state (see LinkHost.h)

    void SetHost(const TLinkHost &host) { m_host = host; m_hasHost = true; }
    void ClearHost() { m_host = TLinkHost(); m_hasHost = false; }
    TLinkHost &Host() { return m_host; }
    void SetRoute(TLinkRoute route, TLinkRouteHandler handler);
    void ClearRoute(TLinkRoute route) { SetRoute(route, TLinkRouteHandler()); }

    // Writer pause: base before every write, extra more in the modem states
    // over a modem (not LocalLink). Defaults 50 and 300 ms.
    void SetWriterPauses(int baseMs, int modemExtraMs) { m_pauseMs = baseMs; m_modemExtraMs = modemExtraMs; }
    void SetHangUpDelays(int afterAtMs, int dtrLowMs) { m_hangAtMs = afterAtMs; m_hangDtrMs = dtrLowMs; }
    bool WriterIdle() const { return !m_writeTimer.IsActive() && !m_wakeQueued; }
    // The last wake's pause (base or base plus extra) and the part of it still to wait then.
    int LastPauseMs() const { return m_lastPauseMs; }
    qint64 LastPauseLeftNs() const { return m_lastPauseLeftNs; }
    bool Dispatching() const { return m_dispatching; }

    static constexpr int TxBufferSize = 32767;

signals:
    // Bytes handed over by Send have been written out through the port.
    void Written(const QByteArray &bytes);

private:
    void WriterWake();
    void WriterWrite();
    void PortLost();
    void Append(const std::uint8_t *bytes, int n);
    bool RouteActive(TLinkRoute r) const;
    bool RunRoute(TLinkRoute r);
    int FindByte(std::uint8_t b) const;  // offset from the tail, -1 when absent
    void SkipTo(int offset);              // tail forward by offset (or to the head when -1)
    void NoteWritten(const QByteArray &bytes);
    // Drops every unread byte, the ring's and the port's, before a request goes out.
    void DropBeforeRequest(const char *when);
    // A lost carrier (the modem's text or its DCD line) ends a watched session.
    bool EndOnCarrierLoss(const QString &what);
    // The received bytes complete the modem's carrier-lost text on a line of its own
    // (a line end before and after it), with the bytes received before them: the text
    // counts however the reads cut it; its letters inside a frame do not.
    bool CarrierTextIn(const QByteArray &bytes);
    void CarrierChanged();
    void QueueCarrierCheck();

    TComm64 m_comm;
    TLinkHost m_host;
    bool m_hasHost = false;
    std::array<TLinkRouteHandler, static_cast<int>(TLinkRoute::Count)> m_routes;

    // transmit side
    QByteArray m_pending;      // the transmit buffer; empty = nothing pending
    bool m_pendingRequest = false;   // it is a request (SendRequest)
    bool m_inFlightRequest = false;  // so is the frame in flight
    QList<bool> m_queuedRequests;    // one flag for each of m_queued
    bool m_pendingQuiet = false;  // its pause counts from the last byte on the line
    QElapsedTimer m_clock;
    qint64 m_lineBusyUntilNs = 0;  // last byte received, or end of our last write on the line
    qint64 m_lastInputNs = -1;     // bytes last taken from the port
    qint64 m_signalledNs = 0;      // the pending frame's pause counts from here
    qint64 m_writeDueNs = 0;       // the frame in flight is written from here on
    int m_lastPauseMs = -1;
    qint64 m_lastPauseLeftNs = -1;
    QList<QByteArray> m_queued;  // frames queued behind m_pending
    bool m_signalled = false;  // the transmit event
    bool m_wakeQueued = false;
    QByteArray m_inFlight;     // taken by the writer, written when the pause ends
    TPreciseTimer m_writeTimer;
    int m_pauseMs = 50;
    int m_modemExtraMs = 300;
    int m_hangAtMs = 100;
    int m_hangDtrMs = 500;
    bool m_hangingUp = false;
    std::uint32_t m_opens = 0;

    // carrier detect: a drop is taken once no handler and no pause runs
    bool m_carrier = false;
    bool m_carrierDropped = false;
    bool m_carrierCheckQueued = false;
    QByteArray m_rxLast;        // the newest bytes received, short of the carrier-lost text and its line ends
    bool m_carrierText = false; // that text was among bytes dropped unread
    // the modem's own lines (CTS and DSR; on where they cannot be read): their going off is taken as a drop
    bool m_modemLines = true;
    bool m_modemLinesDropped = false;
    bool ModemLinesOn() const;
    void ModemLinesChanged();

    // receive side
    CheckedArray<std::uint8_t, RxRingSize> m_ring{};
    std::uint16_t m_head = 0;
    std::uint16_t m_tail = 0;
    std::uint64_t m_received = 0;
    std::uint64_t m_droppedUnread = 0;
    std::uint64_t m_droppedBeforeRequests = 0;
    qint64 m_idleSeenNs = -1;  // the port last seen empty (after m_lastInputNs when a pause is on)
    struct TPause {
        std::uint64_t at;  // Received() before the batch that followed it
        qint64 ns;
    };
    QList<TPause> m_pauses;  // the newest pauses seen before a batch
    bool m_dispatching = false;
    bool m_pausing = false;
    bool m_redispatchQueued = false;
    int m_holds = 0;
    void DispatchHeldInput();
    QByteArray m_batch;
    QString m_lastPortPanel;
};

// The one link, created by the main window at start-up.
extern TSerialPort *SerialPort;

// Every received byte not yet taken; the ring keeps them.
QByteArray Unread(const TSerialPort &link);
