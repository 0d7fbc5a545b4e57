// Watches the program between two moments: its idle passes, its main window's
// caption, its processor time and the timers that fired.
#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QEventLoop;

struct TRestSample {
    int ms = 0;                 // length of the watch
    unsigned long passes = 0;   // idle passes in it
    int timerRuns = 0;          // our timers that fired in it (each may run one pass)
    QStringList captions;       // the caption at the start and each one it took
    long long cpuMs = 0;        // this program's processor time
    long long serverCpuMs = 0;  // the display's
    long long wmCpuMs = 0;      // the window manager's
    QStringList timerFaults;    // timers that fired more often than their interval allows
    QStringList events;         // the events that woke the program, most frequent first
    // No idle pass repeats: one may be due to what came just before the watch,
    // and each of our timers that fired may run two (its tick and the work it
    // queued); the caption as it was.
    bool Quiet() const { return passes <= 2 * static_cast<unsigned long>(timerRuns) + 1 && captions.size() == 1; }
    // A line for failure messages.
    QString Describe() const;
};

class TRestProbe : public QObject {
public:
    TRestProbe();
    ~TRestProbe() override;
    // Runs the event loop for ms milliseconds and reports what happened.
    TRestSample Watch(int ms);
    // Watches in short spells until two in a row are quiet (true), or until boundMs have gone by (false; the last spell in *last).
    bool Settle(TRestSample *last, int spellMs = 250, int boundMs = 5000);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct TCount {
        QPointer<QObject> object;
        int count = 0;
    };
    QHash<QObject *, TCount> m_timers;
    QStringList m_captions;
    QHash<QString, int> m_events;
    QTimer m_end;
    QEventLoop *m_loop = nullptr;
    bool m_watching = false;
};

// Processor time of this process (all threads) in milliseconds.
long long OwnCpuMs();
