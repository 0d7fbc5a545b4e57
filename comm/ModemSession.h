// The modem's dialogue and the scrambled session with a KV-6/KV-10 or KV-5 panel
// over the modem (or the service port): the modem's initialisation, dialling,
// the double call and its pause, answering, CONNECT, the dialogue's time-outs and
// the modem's loss; the panel's hello, start, keep-alive, end, suspension and
// call-back, the session's replies and its time-outs. What shows it is reached
// only through TModemSessionView; the main window's session control through
// TModemHost.
#pragma once
#include <functional>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include "comm/Exchange.h"
#include "comm/PortRecord.h"

// What the modem session needs of the main window (its session control) and
// the entry points of the transfers and on-line keypads; tests install their own.
struct TModemHost {
    std::function<void()> StartTimeout, StopTimeout, RestartTimeout;
    std::function<void(int ms)> SetTimeoutInterval;
    std::function<void()> TimeoutNow;  // the response timer's expiry at once
    std::function<bool(TPortRecord &, bool report)> OpenPort;
    std::function<void(TPortRecord &)> ClosePort;
    std::function<void()> ShowDeferredMessage;
    std::function<void()> PanelChanged;
    std::function<int(const QString &path)> LoadDataFile;
    std::function<void(bool)> SetModemChecked;
    std::function<void()> CloseLocalWait;    // the local connect wait window, where there is one
    std::function<void()> CloseOnlineWindows; // trouble list, clock and the three keypads
    TPortRecord *ModemRS = nullptr;          // the main window's modem port record
    // Transfers and on-line mode over the session (later units).
    std::function<void()> ModemReadReply, ModemWriteReply, ModemReadRetry, ModemWriteRetry;
    std::function<void()> OnlineReply, TroubleReply, ClockReply;
    std::function<void()> Kv5OnlineReply, Kv5ReadReply, Kv5WriteReply, Kv5ReadRetry, Kv5WriteRetry;
    std::function<void()> TransferLost;  // a read's image goes back to what it was before the read
};
TModemHost &ModemHost();

// Intervals of the modem dialogue and the session (ms); tests shorten them.
struct TModemTimes {
    int ResetWait = 300, InitAnswer = 10000, RingGap = 7000, ConnectWait = 40000, DialConnect = 2500000,
        DialOk = 250000, LocalAnswer = 30000, BeforeAta = 50, StartModem = 5000, StartLocal = 1000,
        Established = 5000, Kv5Established = 4000, EndRepeat = 3000, KeepAliveIdle = 10000, KeepAliveRepeat = 3000,
        Tick = 1000;
};

// What a session shows and asks of the window that shows it. Every member may be empty.
struct TModemSessionView {
    enum TButton { Call, Answer, Suspend, OkButton, MinimiseButton, CloseButton };
    std::function<void(const QString &line)> MemoAdd;
    std::function<void()> MemoClear;
    std::function<QString()> MemoLast;                        // the memo's last line, "" when none
    std::function<void(const QString &line)> MemoReplaceLast; // replaces the last line (adds it when none)
    std::function<void(const QString &text)> SetCaption;
    std::function<QString()> Caption;
    std::function<void(const QString &text)> SetModemLine;   // the modem and its port
    std::function<void(const QString &text)> SetCloseText;   // the close / end button
    std::function<void(TButton, bool shown)> ShowButton;
    std::function<void(bool enabled)> SetChoiceEnabled;       // remote / local / KV-6 choice
    std::function<void()> Show;                               // out of the tray, in front
    std::function<bool()> Visible;
    std::function<bool()> Showing;                            // shown or in the notification area
    std::function<void()> Minimise;                           // into the tray, or minimised
    std::function<bool()> Remote;                             // the remote call is chosen
    std::function<bool()> Local;                              // the local start is chosen
    std::function<bool()> Kv6Bare;                            // a KV-6 without its jumper is chosen
    std::function<void()> Close;                              // the close button at rest
    // The modem profile window is open (its test of the modem): the dialogue only initialises.
    std::function<bool()> SettingsShown;
    // The user's choice among the data files of a panel the hello named: its place
    // in the data-file index, -1 when none is chosen (or there is none to choose).
    std::function<int(int type, const QString &id)> ChooseDataFile;
    // The keep-alive timer: on or off, and its interval (restarts it when on).
    std::function<void(bool on)> KeepAliveRunning;
    std::function<void(int ms)> KeepAliveInterval;
};

class TModemSession {
public:
    TModemSession();
    ~TModemSession();
    TModemSession(const TModemSession &) = delete;
    TModemSession &operator=(const TModemSession &) = delete;

    // The session the port's routes and the main window reach (the last made), or none.
    static TModemSession *Current();

    TModemSessionView View;
    TModemTimes Times;

    // ---- state -------------------------------------------------------------------
    int Step = 6;                 // the session step (6 at rest)
    int StartRetries = 0;
    bool SuspendSent = false;     // a suspension awaits its confirmation
    bool Answered = false;        // the panel's call was answered (its start reply is "OK")
    QDateTime ConnectionStart;    // null when none
    QDateTime SuspensionTime;     // null when none
    TPortRecord *PortRecord = nullptr;  // the modem port record in use
    int KeepAliveCount = 0;       // keep-alives sent unanswered

    int InitStep = 0;             // the initialisation: 0 to hang up, 1 reset, 2..5 each command's answer
    int PauseLeft = 0;            // seconds still to count of the pause between the two calls

    // Puts the modem-text, hello and session handlers on the port's routes, and the
    // carrier's and the modem's loss.
    void RegisterRoutes();

    // ---- the Hayes dialogue --------------------------------------------------------
    // The initialisation's step: the reset, each command's answer, ready.
    void InitModem();
    // The modem's texts: rings, the dialling's OK, ERROR, a failed call, CONNECT.
    void HandleModemText();
    // The response timer's expiry while the modem is in its dialogue (or the start awaits).
    void ModemTimeout();
    // "Połącz": dials the panel (the double call's first call), or answers for a local start.
    void Dial();
    // "Odbierz" and the local starts: ATA.
    void Answer();
    // A key or "Rozłącz" during the double call's first call: hangs up, the pause begins.
    void PauseBetweenCalls();
    // The window's one-second timer: the connection's time, the suspension's time left,
    // the pause between the two calls and the second call.
    void Tick();
    // The modem's texts the current command-mode step takes (none in a pause).
    QList<QByteArray> TextsTaken() const;
    // The modem's port went away: a call or session ends as when the carrier is
    // lost, the modem is said gone, and "Połącz" opens the port again.
    void PortLost(const QString &device);
    // The window came up: with the modem profile window open, the modem is initialised.
    void WindowShown();
    // The window closed: the port closes, the dialogue starts afresh next time; false
    // over the local link (nothing to close).
    bool WindowClosed();

    // ---- the panel session -------------------------------------------------------
    void HandlePanelHello();
    void SendStart();
    void SendKeepAlive();
    void SendEnd();
    // A local session's end: the end is sent and nothing awaits its answer (the program
    // leaves the session at once).
    void EndLocal();
    void SendSuspend();
    void SendKv5Command(const char letters[2]);
    void HandleSessionReply();
    void HandleKv5Reply();
    // The keep-alive timer's tick.
    void KeepAliveTick();
    // The response timer's expiry while the start awaits its answer; false when the
    // step is none of the session's.
    bool Timeout();
    // The end command went unanswered to the last repeat: hang up all the same.
    void EndUnconfirmed();
    // A panel's reply came: the keep-alive's count and interval start afresh.
    void ResetKeepAlive();
    // The modem lost the carrier during a session: a transfer ends with its
    // failure text, the data as before it, and the modem is ready again.
    void CarrierLost();
    // Forgets what a session under way had asked and was owed (carrier or port lost).
    void ForgetSession();
    // The close / end button: ends the session, hangs up or closes, by the step.
    void Disconnect();
    // Hang-up after a failed or ended call: the modem is ready for the next one.
    void Ready(const QString &memoLine);
    void EndedOrSuspended(bool suspended, bool localStep);
    bool KeysOk() const;
    // A session command's answer is awaited (start, keep-alive, end, suspension).
    bool Awaiting() const { return m_link.Awaiting(); }
    // The modem and its port as the window's label shows them.
    QString ModemLine() const;

    // The text of a session step (the warning of "&Połącz").
    static QString StepText(int step);
    // The version text of a panel type ("KV10v4", "KV5v1.08", "KV6v2").
    static QString VersionText(int type);

private:
    void MemoAdd(const QString &line) const;
    bool Remote() const;
    bool Visible() const { return View.Visible && View.Visible(); }
    bool Asked(const std::function<bool()> &f) const { return f && f(); }
    void MemoClear() const;
    void MemoReplaceLast(const QString &line) const;
    void Reopen();
    void Show(TModemSessionView::TButton b, bool shown) const;
    void ShowWindow() const;
    static void Say(const std::function<void(const QString &)> &f, const QString &text);
    void ChoiceEnabled(bool on) const;
    void CallBack();
    void Established(int intervalMs);
    void DropLateSessionReply(const QString &name, int size);
    void HandleSessionAnswer();
    void Refuse(const QString &message, bool ding);
    void SendSessionCommand(const char *name, std::uint8_t cmd, const QByteArray &pwd);

    TExchangeLink m_link;  // the session's own requests (start, keep-alive, end, suspension)
    bool m_inHello = false;
    bool m_inInit = false;    // the initialisation shows the window (whose showing may run it)
    bool m_portLost = false;  // "Połącz" opens the port again
    // The KV-5 hello's table is not known for sure (several tables pass it, none names a known panel).
    static bool s_kv5TableUnsure;
};

// The modem speaks its own texts (command mode): initialising, ready, ringing,
// dialling and answering; not once CONNECT has come (the panel's hello and the
// session's frames).
bool ModemCommandMode();
// After CONNECT the window waits for the panel's hello: the modem is in data mode.
bool ModemHelloWait();
// In the modem's waits before the session, an answer has begun among the bytes
// that came: the bytes still to come of the longest answer they can become (a
// text the command-mode step takes, up to its line end, or the panel's hello
// after CONNECT), -1 when nothing has begun. Line ends, the echo of a command,
// the texts the step drops and noise that cannot begin a hello are no answer.
int ModemAnswerRest(const QByteArray &arrived);

// The modem line's unread bytes and the main window's response timer, as the
// session and the modem dialogue use them.
namespace modemrx {
void Call(const std::function<void()> &f);
void StopTimeout();
void StartTimeout();
// "timer n restarted": interval n, then a full interval starts.
void TimerRestarted(int ms);
void TimerInterval(int ms);
void DropUnread();
int Avail();
// One line end (CR LF, LF CR, CR or LF) at the head of the unread bytes.
void DropLineEnd();
int Find(const QByteArray &p);
void SendText(const QByteArray &t);
void DropTo(int offset);
QByteArray PeekN(int n);
QByteArray TakeN(int n);
void HangUp();
// A 16-byte reply header as the log shows it: the bytes the computer does not use
// (5..7, where the hello keeps the identifier) masked.
QString HeaderDump(const QByteArray &h);
}  // namespace modemrx
