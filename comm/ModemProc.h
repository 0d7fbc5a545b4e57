// Modem session window: the progress memo, the buttons, the choice of the call
// and the tray icon; the Hayes dialogue, the panel's hello and the session
// itself are its TModemSession's, which it shows.
#pragma once
#include <functional>
#include <QDateTime>
#include "comm/ModemSession.h"
#include "comm/PortRecord.h"
#include "platform/VclForm.h"

class QSystemTrayIcon;
class QMenu;
class QAction;

class TFormModProc : public TForm {
    TModemSession m_session;  // before the fields that stand for its state

public:
    explicit TFormModProc(QWidget *owner = nullptr);
    ~TFormModProc() override;

    TModemSession &Session() { return m_session; }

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

    // ---- fields (the session's, as the window's callers name them) --------------
    int &StartRetries = m_session.StartRetries;
    QDateTime &ConnectionStart = m_session.ConnectionStart;
    QDateTime &SuspensionTime = m_session.SuspensionTime;
    bool &Answered = m_session.Answered;
    TPortRecord *&PortRecord = m_session.PortRecord;  // the modem port record in use
    int &SessionStep = m_session.Step;
    bool &SuspendSent = m_session.SuspendSent;
    TModemTimes &Times = m_session.Times;
    int &Tag = m_session.InitStep;  // the initialisation's step, as the modem profile window sets it

    // ---- handlers ---------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void InitModem() { m_session.InitModem(); }
    void HandleModemText() { m_session.HandleModemText(); }
    void ModemTimeout() { m_session.ModemTimeout(); }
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

    // ---- the session's, forwarded ------------------------------------------------
    void HandlePanelHello() { m_session.HandlePanelHello(); }
    void SendEnd() { m_session.SendEnd(); }
    void SendSuspend() { m_session.SendSuspend(); }
    void HandleSessionReply() { m_session.HandleSessionReply(); }
    void HandleKv5Reply() { m_session.HandleKv5Reply(); }
    void TimerKeepOnLineTimer() { m_session.KeepAliveTick(); }
    void EndUnconfirmed() { m_session.EndUnconfirmed(); }
    void ResetKeepAlive() { m_session.ResetKeepAlive(); }
    void CarrierLost() { m_session.CarrierLost(); }
    static QString StepText(int step) { return TModemSession::StepText(step); }
    static QString VersionText(int type) { return TModemSession::VersionText(type); }

    // Puts the modem-text handlers and the session's on the link's routes.
    void RegisterRoutes() { m_session.RegisterRoutes(); }
    // The modem's texts the current command-mode step takes (none in a pause).
    QList<QByteArray> TextsTaken() const { return m_session.TextsTaken(); }
    // The modem's port went away: a call or session ends as when the carrier is
    // lost, the window says the modem is gone, and "Połącz" opens the port again.
    void PortLost(const QString &device) { m_session.PortLost(device); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowWindow();
    void MemoAdd(const QString &line);
    bool m_inTray = false;
};

extern TFormModProc *FormModProc;
