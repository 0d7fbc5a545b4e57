// Modem session window: the Hayes dialogue (initialisation, dialling, the
// double call, answering, CONNECT), the panel's hello and the scrambled
// session with KV-6/KV-10 and KV-5 panels (start, keep-alive, end,
// suspension, call-back), the progress memo and the tray icon.
#pragma once
#include <functional>
#include <QDateTime>
#include "comm/PortRecord.h"
#include "platform/VclForm.h"

class QSystemTrayIcon;
class QMenu;
class QAction;

// What the modem window needs of the main window (its session control) and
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

class TFormModProc : public TForm {
public:
    explicit TFormModProc(QWidget *owner = nullptr);
    ~TFormModProc() override;

    // ---- components --------------------------------------------------------
    TBitBtn *BitBtnQ = nullptr, *BitBtnSusp = nullptr, *BitBtnCall = nullptr, *BitBtnOK = nullptr,
            *BitBtnTak = nullptr, *BitBtnNie = nullptr;
    TMemo *Memo1 = nullptr;
    TStaticText *StaticText1 = nullptr;
    TPanel *Panel1 = nullptr;
    TRadioButton *RB_zd = nullptr, *RB_loc = nullptr, *RB_KV6bm = nullptr;
    QSystemTrayIcon *ModemTrayIcon = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Przywr1 = nullptr;
    TTimer *Timer1 = nullptr;
    TTimer *TimerKeepOnLine = nullptr;

    // ---- fields ---------------------------------------------------------------
    int StartRetries = 0;
    QDateTime ConnectionStart;   // null when none
    QDateTime SuspensionTime;    // null when none
    bool Answered = false;
    TPortRecord *PortRecord = nullptr;  // the modem port record in use
    int SessionStep = 6;
    bool SuspendSent = false;    // a suspension awaits its confirmation
    TModemTimes Times;

    // ---- handlers ---------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void InitModem();
    void HandleModemText();
    void ModemTimeout();
    void BitBtnCallClick(TObject *sender = nullptr);
    void BitBtnQClick(TObject *sender = nullptr);
    void BitBtnNieClick(TObject *sender = nullptr);
    void BitBtnSuspClick(TObject *sender = nullptr);
    void BitBtnTakClick(TObject *sender = nullptr);
    void Przywr1Click();
    void FormKeyDown();
    void Timer1Timer();
    void RB_zdClick();
    void RB_locClick();
    void RB_KV6bmClick();
    bool InTray() const { return m_inTray; }
    // The window shows or sits in the notification area.
    bool Showing() const { return isVisible() || m_inTray; }

    // ---- panel session -----------------------------------------------------------
    void HandlePanelHello();
    void SendStart();
    void SendKeepAlive();
    void SendEnd();
    void SendSuspend();
    void SendKv5Command(const char letters[2]);
    void HandleSessionReply();
    void HandleKv5Reply();
    void TimerKeepOnLineTimer();
    // The end command went unanswered to the last repeat: hang up all the same.
    void EndUnconfirmed();
    // A panel's reply came: the keep-alive's count and interval start afresh.
    void ResetKeepAlive();
    // The modem lost the carrier during a session: a transfer ends with its
    // failure text, the data as before it, and the modem is ready again.
    void CarrierLost();

    // The text of a session step (the warning of "&Połącz").
    static QString StepText(int step);
    // The version text of a panel type ("KV10v4", "KV5v1.08", "KV6v2").
    static QString VersionText(int type);
    // Puts the hello, session and modem-text handlers on the link's routes.
    void RegisterRoutes();
    // The modem's texts the current command-mode step takes (none in a pause).
    QList<QByteArray> TextsTaken() const;
    // The modem's port went away: a call or session ends as when the carrier is
    // lost, the window says the modem is gone, and "Połącz" opens the port again.
    void PortLost(const QString &device);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowWindow();
    void MemoAdd(const QString &line);
    void Ready(const QString &memoLine);   // hang up, "Rozłączono.", step 6
    void EndedOrSuspended(bool suspended, bool localStep);
    void CallBack();
    void Established(int intervalMs);
    void DropLateSessionReply(const QString &name, int size);
    // The answer of the session's command awaited (start, keep-alive, end, suspension).
    void HandleSessionAnswer();
    void Refuse(const QString &message, bool ding);
    // Forgets what a session under way had asked and was owed (carrier or port lost).
    void ForgetSession();
    bool KeysOk();
    QString ModemLine() const;
    bool m_inTray = false;
    bool m_inHello = false;
    // The KV-5 hello's table is not known for sure (several tables pass it, none names a known panel).
    static bool s_kv5TableUnsure;
    bool m_inInit = false;
    bool m_portLost = false;
    void Reopen();
};

extern TFormModProc *FormModProc;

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
