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
    // Writes the pieces one by one, delayMs apart (the first at once).
    void WriteChunks(const QList<QByteArray> &pieces, int delayMs);
    // Everything the program wrote so far.
    const QByteArray &Received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }
    // Called with each chunk the program writes (after Received grows).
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
