// TComm64: the serial-port component. Opens one port, applies the line
// settings and hands the port's events to its handlers, all in the
// user-interface thread (QSerialPort's notifications take the place of an
// event thread). Nothing but the serial link talks to it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

enum TBaudRate : std::uint8_t {
    cbr110, cbr300, cbr1200, cbr2400, cbr4800, cbr9600, cbr19200, cbr38400,
    cbr57600, cbr115200, cbr230400, cbr460800, cbr921600
};
enum TParity : std::uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : std::uint8_t { sb1_0, sb1_5, sb2_0 };
enum TDatabits : std::uint8_t { da4, da5, da6, da7, da8 };
enum TC32EventState : std::uint8_t {
    evBreak, evCTS, evDSR, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty
};

// Set of TC32EventState, one bit per member.
using TC32EventType = std::uint16_t;
constexpr TC32EventType EvSet(TC32EventState s) { return static_cast<TC32EventType>(1u << s); }
constexpr TC32EventType AllEvents = 0x1FF;

// Event-mask bits as the port reports them (the component's Tag holds these).
namespace EvMask {
constexpr std::uint32_t RxChar = 0x0001, RxFlag = 0x0002, TxEmpty = 0x0004, Cts = 0x0008,
                        Dsr = 0x0010, Rlsd = 0x0020, Break = 0x0040, Err = 0x0080, Ring = 0x0100;
}
std::uint32_t EventMaskOf(TC32EventType events);

class TComm64 : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TComm64 *)>;
    using TC32StateEvent = std::function<void(TComm64 *, bool)>;
    using TC32ErrorEvent = std::function<void(TComm64 *, std::int32_t)>;
    using TC32RxCharEvent = std::function<void(TComm64 *, std::int32_t)>;

    explicit TComm64(QObject *owner = nullptr);
    ~TComm64() override;

    QString DeviceName = QStringLiteral("COM2");
    TC32EventType MonitorEvents = AllEvents;  // read when the port opens
    std::int32_t ReadBufferSize = 1024;
    std::int32_t WriteBufferSize = 1024;
    std::uint8_t EventChar = 0;   // the byte that raises OnRxFlagSignal
    std::uint32_t Tag = 0;        // event mask of the last dispatched event

    TNotifyEvent OnBreakSignal;
    TC32StateEvent OnCTSSignal;
    TC32StateEvent OnDSRSignal;
    TC32ErrorEvent OnErrorSignal;
    TNotifyEvent OnRingSignal;
    TNotifyEvent OnRLSDSignal;
    TC32RxCharEvent OnRxCharSignal;
    TNotifyEvent OnRxFlagSignal;
    TNotifyEvent OnTxEmptySignal;
    // The open port went away (adapter unplugged): it has been closed. Raised once.
    TNotifyEvent OnPortLost;

    TBaudRate BaudRate() const { return m_baud; }
    TParity Parity() const { return m_parity; }
    TStopbits Stopbits() const { return m_stop; }
    TDatabits Databits() const { return m_data; }
    // Applied at once while open (failures are logged, never fatal).
    void SetBaudRate(TBaudRate v);
    void SetParity(TParity v);
    void SetStopbits(TStopbits v);
    void SetDatabits(TDatabits v);

    bool Opened() const;
    bool Open();
    void Close();
    // Why the last Open failed, as the system gives it (None after a good open or before any).
    enum class TOpenFailure { None, NoDevice, Permission, Other };
    TOpenFailure OpenFailure() const { return m_openFailure; }
    QString OpenFailureText() const { return m_openFailureText; }  // the system's own words
    QString OpenFailureGroup() const { return m_openFailureGroup; }  // the device's group (Permission)
    // Up to n bytes; waits up to 2000 ms when none are waiting. -1 on failure or time-out.
    std::int32_t Read(std::uint8_t *buffer, std::int32_t n);
    // n bytes, waiting up to 2000 ms for them to leave; -1 on failure or time-out,
    // -2 when the operation raised an error.
    std::int32_t Write(const std::uint8_t *buffer, std::int32_t n);
    bool SetDTR(bool on);
    bool SetRTS(bool on);
    // CTS from the modem lines; a port whose lines cannot be read counts as CTS on.
    bool CTS();
    // The modem-status lines as TIOCM_* bits (TIOCMGET on the open port, or the
    // source set below); none when the port is closed or has no such lines.
    std::optional<int> ModemStatus() const;
    // Stands in for TIOCMGET (a pseudo-terminal has no modem lines); an empty
    // source goes back to the driver. Applied at once to an open port.
    using TModemStatusSource = std::function<std::optional<int>()>;
    void SetModemStatusSource(TModemStatusSource source);
    // Stands in for the DTR line where the port has none (a pseudo-terminal): told
    // each setting; an empty sink goes back to the driver.
    using TDtrSink = std::function<void(bool on)>;
    void SetDtrSink(TDtrSink sink) { m_dtrSink = std::move(sink); }
    // Carrier detect (DCD) as the line watch last saw it; off where the lines cannot be read.
    bool Carrier() const;
    void PurgeRx();
    // Bytes waiting in the input queue.
    std::int32_t InQueue() const;
    // Those and the bytes the driver holds that the port has not taken yet.
    std::int32_t InQueueWithDriver() const;
    // The bytes not yet read, the driver's taken into the port first. The port's
    // ready-read event may come meanwhile: its handler must be held by the caller.
    QByteArray PeekInput();

    // The device path a port name stands for: a setting in group "Ports" of the
    // program's settings (key = name) first, then COMn -> /dev/ttyS(n-1),
    // USBn -> /dev/ttyUSBn, ACMn -> /dev/ttyACMn, a path as it is.
    static QString DevicePath(const QString &name);
    // The built-in rule alone (no setting).
    static QString RulePath(const QString &name);
    // Writes the "Ports" setting of a name; an empty path, or the rule's own,
    // removes it.
    static void SetPortsSetting(const QString &name, const QString &path);

    // Interval of the modem-line watch (CTS, DSR, ring, carrier); 0 stops it.
    void SetLinePollInterval(int ms) { m_linePollMs = ms; }
    // How long Read and Write wait (2000 ms).
    void SetIoTimeout(int ms) { m_ioTimeoutMs = ms; }

    // The port's error notification. A read, write or resource error closes
    // the port as lost only when the device is gone (DeviceGone); otherwise it
    // was transient (EAGAIN after another read took the bytes) and the port
    // goes on reading.
    void OnErrorOccurred(QSerialPort::SerialPortError e);
    // The open device is gone: its handle is dead, the line is hung up, or its
    // device node has been removed.
    bool DeviceGone() const;

private:
    void DoEvent(std::uint32_t mask, std::int32_t errors = 0);
    void OnReadyRead();
    void PollLines();
    bool ApplyBaud();
    bool ApplyParity();
    bool ApplyStopbits();
    bool ApplyDatabits();
    void LogFailure(const QString &what);
    void NoteOpenFailure(const QString &path);

    QSerialPort m_port;
    QTimer m_linePoll;
    int m_linePollMs = 100;
    int m_ioTimeoutMs = 2000;
    TBaudRate m_baud = cbr2400;
    TParity m_parity = paNone;
    TStopbits m_stop = sb1_0;
    TDatabits m_data = da8;
    TC32EventType m_events = 0;   // MonitorEvents taken at open
    bool m_linesReadable = false;
    TOpenFailure m_openFailure = TOpenFailure::None;
    QString m_openFailureText;
    QString m_openFailureGroup;
    int m_lines = 0;              // TIOCM_* bits of the last watch
    TModemStatusSource m_statusSource;
    TDtrSink m_dtrSink;
    void StartLineWatch();
    bool m_probing = false;       // errors of a probe are expected, not reported
    bool m_lostReported = false;
    int m_transients = 0;         // transient port errors since the last input
    QString m_path;               // the device path opened
};
