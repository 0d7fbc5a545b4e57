// The CMX module session: the speed search, identification, log-in and status polling
// on the session's tick, the block read and the block write with its read-back, and the
// reply handling of every answer the receive routing hands to ReceiveFrames. What it
// shows goes to its host (the module editor, or a test's); it knows no window.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include "core/UnitConst.h"

struct TExchange;

// The session's tick: interval and enabled state kept apart, setting either restarts
// a running tick (as the editors' timers do); precise.
class TCmxTick : public QObject {
public:
    explicit TCmxTick(int interval);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    bool Precise() const { return m_timer.timerType() == Qt::PreciseTimer; }
    std::function<void()> OnTimer;

private:
    void Update();
    QTimer m_timer;
    bool m_enabled = true;
    int m_interval;
};

// How the module's link stands, for the status strip.
enum class TCmxLinkShown { None, LoggingIn, LoggedIn };
struct TCmxStatusText {
    QString Text;
    QString Hint;
    TCmxLinkShown State = TCmxLinkShown::None;
};

enum class TCmxBox {
    Deferred,  // a transfer ended badly: shown once the transfer's handler has returned
    Refusal    // a command refused (with the error sound)
};

// What the session shows; an empty member shows nothing.
struct TCmxSessionHost {
    std::function<bool()> Running;      // the session runs only while this says yes (empty: always)
    std::function<void()> Ticked;       // a tick of the running session
    std::function<void(const TCmxStatusText &)> StatusText;
    std::function<void(const QByteArray &payload)> Lamps;     // a status answer
    std::function<void(const QByteArray &payload)> ExtLamps;  // an extended status answer
    // The identified module's version: applied to the pages where their layout is not of it
    // already; true when applied.
    std::function<bool(const QString &version)> ApplyVersion;
    // The data may be shown (or not) anew: always after a transfer, else only where whether
    // they may be shown has changed.
    std::function<void(bool always)> ShowData;
    std::function<void(const QString &text, TCmxBox kind)> Box;
};

class TCmxSession : public QObject {
public:
    TCmxSession();
    ~TCmxSession() override;

    TCmxSessionHost Host;

    int WriteBlock = -1;
    int ReadBlock = -1;
    int SilentTicks = 0;
    QString ModuleVersion;         // as the module reported it, empty until it answers
    QString ModuleIdentification;  // 49 characters of the long identify answer
    bool LoggedIn = false;
    int LoginCountdown = 0;        // ticks left for the log-in and the status polls
    // Version of the data in the image; kept when the session ends.
    static inline QString DataVersion;

    // The tick's interval and the pause at the end of a transfer (tests shorten them).
    static inline int TickMs = 500;
    static inline int EndPauseMs = 500;
    // The quiet time let on the line after a block asked more than once before the next
    // is asked.
    static inline int QuietBeforeNextMs = 500;
    // A line let quiet that is never quiet for this many quiet times ends the transfer.
    static inline int QuietWaitsAtMost = 10;
    // Write passes (the blocks that read back otherwise written again) before a write ends.
    static inline int WritePassesAtMost = 3;
    // Time-outs in a row without a block answer that end a transfer.
    static inline int ExpiriesAtMost = 10;

    TCmxTick &Tick() { return m_tick; }
    // The receive route and the port's writes: taken at once, dropped by Release.
    void Release();
    void GiveUpLink();

    // Commands (the editor's buttons and the main window's).
    void StartRead();
    void StartWrite();
    void Stop();
    void Identify();

    void Timer1Timer();
    void ReceiveFrames();
    void HandleReply(const QByteArray &payload, int count);
    void CmxSendReadBlock(int block);
    // The block being read asked again, not counted as a resend.
    void AskBlockAgainUncounted();
    // A status request whose answer shows every earlier answer come (the module answers in order).
    void SendOrderMark();
    void CmxSendWriteBlock(int block);
    void CmxStopPolling() { m_tick.SetEnabled(false); }
    void CmxStartPolling();

    // Whether the data in the image are of the connected module's version
    // (or no module is known); only then are they shown and written.
    bool DataMatchesModule() const;
    std::uint8_t ModuleEngine() const;  // from the identification; 12 when none
    void ShowModuleStatus();
    bool EndPauseRunning() const { return m_endPause.isActive(); }
    // A write's blocks are being read back.
    bool Verifying() const { return m_verifying; }
    bool Transferring() const { return ReadBlock >= 0 || WriteBlock >= 0; }

private:
    bool Running() const;
    void DropRoute();
    void ShowData(bool always)
    {
        if (Host.ShowData) Host.ShowData(always);
    }
    void BlockDone(bool reading);
    // The write's blocks read back: each that differs is written again, then read back.
    void StartVerify();
    void VerifyDone();
    void EndWriteState();
    void SendBlockFrame(const TExchange &x);
    // A block read before in this pass carried these bytes.
    bool RecentBlock(const QByteArray &bytes);
    void LetLineQuiet();
    void QuietWaitTimer();
    void FrameWritten(const QByteArray &bytes);
    void ResetBlockState();
    // How long a begun answer to the last request is still awaited (ms); -1: none is.
    int AnswerRestMs();
    void AbandonTransfer();
    void EndTransfer();
    void AutomaticRead();
    bool StatusAnswersThisModule() const { return m_statusAsked && !ModuleVersion.isEmpty(); }
    QList<bool> BlockSecrets(int block, int first) const;

    TCmxTick m_tick;
    QTimer m_endPause;
    // Block requests: the answers carry no address, so each request of a block is counted;
    // after the answer taken, one answer per further request is its twin and dropped.
    int m_sentBlock = -1;      // block of the last block request
    int m_sends = 0;           // requests sent for it
    bool m_twinWait = false;   // the line is let quiet before the next block
    QTimer m_quietWait;
    QElapsedTimer m_clock;
    qint64 m_lastFrameMs = 0;  // a frame began during the quiet wait
    QList<std::pair<QByteArray, qint64>> m_recent;  // blocks read in this pass, with when
    int m_suspectBlock = -1;   // block answered with the bytes of a recent one
    bool m_suspectAsked = false;       // asked again after the order mark's answer
    // A status asked as the order mark: the block is asked again once it is answered.
    bool m_orderMark = false;
    bool m_reask = false;
    qint64 m_quietSinceMs = 0;         // the quiet wait began
    // A write: the blocks of this pass, the one at, and whether they are being read back.
    QList<int> m_writeList;
    int m_writeAt = 0;
    bool m_verifying = false;
    QList<int> m_differ;               // blocks read back other than written
    int m_writePasses = 0;
    bool m_identifyAsked = false;      // the identify button waits for the awaited request
    int m_expiries = 0;                // time-outs in a row of the transfer's block requests
    QByteArray m_unwritten;    // the last block request until the port has written it
    // The last request written: its code, the ring's count of bytes then, and whether a
    // begun answer to it has been awaited already.
    int m_lastRequest = -1;
    std::uint64_t m_answerMark = 0;
    bool m_answerAwaited = false;
    TPanelImage m_imageBefore {}, m_refBefore {};  // the images as they were before the read
    QString m_transferModule;  // version of the module the transfer runs with
    // A status request went to the module identified now: only then does a status answer
    // keep (or bring back) the log-in. One that comes with no module known, or for the module
    // before an identification (a closed editor's, a late one across a speed change), is
    // a sign of life only.
    bool m_statusAsked = false;
    bool m_inReceive = false;
    static inline TCmxSession *s_routeHolder = nullptr;
};
