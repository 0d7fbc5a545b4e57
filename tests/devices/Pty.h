// A pseudo-terminal for device stand-ins. The program opens the slave side
// through the port component (the "Ports" setting names its path); the
// stand-in reads and writes the master side in the test's own event loop.
#pragma once
#include <functional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

// A fault layer on the line (tests/devices/LineChaos.h). While one is set, the
// device side's Write goes to it (it puts the bytes on the line through WriteRaw,
// changed, late or not at all) and the bytes the program wrote pass it before
// OnData sees them.
class TLineFilter {
public:
    virtual ~TLineFilter() = default;
    virtual void DeviceWrite(const QByteArray &bytes) = 0;
    // What the device gets of a chunk the program wrote (may be empty).
    virtual QByteArray ProgramBytes(const QByteArray &bytes) = 0;
};

class TPty : public QObject {
    Q_OBJECT
public:
    TPty();
    ~TPty() override;

    bool Ok() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }
    // Points the port name (e.g. "Com2") at this pseudo-terminal.
    void Attach(const QString &portName) const;

    void Write(const QByteArray &bytes);
    // Puts the bytes on the line past the filter (the filter's own way out).
    void WriteRaw(const QByteArray &bytes);
    // nullptr: the line as it is, no filter.
    void SetFilter(TLineFilter *filter) { m_filter = filter; }
    TLineFilter *Filter() const { return m_filter; }
    // Writes the pieces one by one, delayMs apart (the first at once).
    void WriteChunks(const QList<QByteArray> &pieces, int delayMs);
    // Everything the program wrote so far (before a filter: what the program sent).
    const QByteArray &Received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }
    // Called with each chunk the program writes (after Received grows; with a
    // filter, the chunk as the filter lets it through, not called when nothing is).
    std::function<void(const QByteArray &)> OnData;
    // Called after each write of the device's side is on the line.
    std::function<void(const QByteArray &)> OnWritten;

    // A device that stops taking bytes (its input backs up).
    void SetReading(bool on);

    // The line speed the program set on its side (baud), 0 when unknown.
    int SlaveBaud() const;

    // The device goes away (adapter unplugged).
    void CloseMaster();

    // Another reader on the program's side of the line: once armed, it takes the
    // next bytes the device sends before the program's port can read them (the
    // port's read then finds nothing: EAGAIN). Arm it before the port opens, so
    // that its notification comes first. Returns what it took.
    void ArmThief();
    const QByteArray &Stolen() const { return m_stolen; }

private:
    void Readable();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QPointer<QSocketNotifier> m_thief;
    QByteArray m_received;
    QByteArray m_stolen;
    TLineFilter *m_filter = nullptr;
};

// The limit of a wait for a state that must come: room for a loaded machine; a wait that
// holds ends when its state does.
constexpr int StateWaitMs = 20000;
// Runs the event loop until cond holds or timeoutMs pass; true when it holds.
bool WaitFor(const std::function<bool()> &cond, int timeoutMs = 3000);
// As WaitFor, but the event loop waits blocked for its next event, as a program's own loop
// does, and cond is looked at each time the loop is about to block (no wake of its own): for
// benchmarks, where the turns of WaitFor's loop would answer the line sooner than the
// program's own loop can, and a look's own wakes would cost the program its turns.
bool WaitInLoop(const std::function<bool()> &cond, int timeoutMs);
// Runs the event loop for ms milliseconds.
void Pump(int ms);
