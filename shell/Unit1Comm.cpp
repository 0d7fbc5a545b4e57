// The main window's session control: the ports, the communication commands,
// the response timer and the deferred messages.
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include "cmx/UnitGSM.h"
#include "comm/Kv5Exchange.h"
#include "comm/Kv10Rs.h"
#include "comm/LcdTransfer.h"
#include "comm/LinkNames.h"
#include "comm/LineWatch.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/Online.h"
#include "comm/PortWait.h"
#include "comm/UnitRd5.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include "core/MyTools.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitKonf.h"
#include "comm/UnitRsCon.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitOLModem.h"
#include "comm/UnitZegar.h"
#include "core/CommLog.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "platform/VclGauge.h"
#include "core/EditorInfo.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

namespace {
bool ModemState(int s) { return s == modem_ || InModemStates(s); }

// The link's device is the one this record names.
bool LinkOn(const TPortRecord &r)
{
    return SerialPort && SerialPort->Comm().Opened() &&
           TComm64::DevicePath(r.Name()) == TComm64::DevicePath(SerialPort->Comm().DeviceName);
}

// "Com2 (/dev/ttyS1)": the record's port name and the device it stands for.
QString PortAndDevice(const TPortRecord &r)
{
    const QString path = TComm64::DevicePath(r.Name());
    return r.Name() + QStringLiteral(" (") + (path.isEmpty() ? Tekst(txt::txBrakUrzadzenia) : path) + QLatin1Char(')');
}

// The system's reason the port's device did not open, on a line of its own; none when
// the port component holds another device (that one is in use).
QString OpenFailureReason()
{
    if (!SerialPort || SerialPort->Comm().Opened()) return QString();
    const TComm64 &c = SerialPort->Comm();
    switch (c.OpenFailure()) {
    case TComm64::TOpenFailure::NoDevice: return QLatin1Char('\r') + Tekst(txt::txPortBrakWSystemie).arg(c.OpenFailureText());
    case TComm64::TOpenFailure::Permission: {
        // The serial devices' group on Debian unless the device names another.
        const QString g = c.OpenFailureGroup();
        const QString group = g.isEmpty() || g == QLatin1String("root") ? QStringLiteral("dialout") : g;
        return QLatin1Char('\r') + Tekst(txt::txPortBrakUprawnien).arg(c.OpenFailureText(), group);
    }
    case TComm64::TOpenFailure::Other: return QLatin1Char('\r') + Tekst(txt::txPortPowod).arg(c.OpenFailureText());
    case TComm64::TOpenFailure::None: break;
    }
    return QString();
}

// The RS-232 transfers need the port open: otherwise the user is told at
// once, and nothing is sent.
bool RsPortOpenOrSay(const TPortRecord &rs)
{
    if (rs.Open && LinkOn(rs)) return true;
    PlayWaveOrBeep(QStringLiteral("Ding"));
    T10Dlg::Message(Tekst(txt::txPortNieOtwarty).arg(PortAndDevice(rs)), T10Dlg::Error, false);
    return false;
}

void HideIfShowing(QWidget *w)
{
    if (w && w->isVisible()) w->close();
}

// Mouse presses on the status bar and the port lamp toggle the port.
class TPortToggleFilter : public QObject {
public:
    explicit TPortToggleFilter(TForm1 *f) : QObject(f), m_form(f) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress) m_form->ShStanMouseDown();
        else if (e->type() == QEvent::MouseButtonRelease) m_form->ShStanMouseUp();
        return QObject::eventFilter(o, e);
    }

private:
    TForm1 *m_form;
};
}  // namespace

// ---------------------------------------------------------------------------
// creation

void TForm1::CommCreate()
{
    if (!SerialPort) SerialPort = new TSerialPort(this);
    TLinkHost host;
    host.StartTimeout = [this] { StartTimeout(); };
    host.UpdateStatus = [this](const TLinkStatus &st) { ApplyLinkStatus(st); };
    host.PortLost = [this](const QString &message) {
        TmrRsTout->stop();
        TmrRsToutTag = 0;
        // The modem window leaves its call or session before the state is reset.
        if (FormModProc) FormModProc->PortLost(SerialPort->Comm().DeviceName);
        WritePending = false;
        CommState = stop_;
        ErrorMessage = message;
        ShowDeferredMessage();
    };
    host.PortRS = &PortRS;
    host.ModemRS = &ModemRS;
    SerialPort->SetHost(host);
    RegisterKv10RsRoutes(*SerialPort);
    RegisterLcdRoutes(*SerialPort);
    RegisterRsConRoute(*SerialPort);
    TLinkRouteHandler wait;  // the speed hunt is the link's own
    wait.Active = [this] { return LocalWaitDialog && LocalWaitDialog->isVisible(); };
    SerialPort->SetRoute(TLinkRoute::LocalWait, wait);
    RegisterOnlineRsRoutes(*SerialPort);
    OnlineRsHooks().stopTimeout = [this] { StopTimeout(); };
    OnlineRsHooks().restartTimeout = [this] { RestartTimeout(); };
    OnlineRsHooks().showDeferredMessage = [this] { ShowDeferredMessage(); };
    OnlineRsHooks().intervalMs = [this] { return RsTimeoutMs; };
    Kv10RsHooks().loadDataFile = [this](const QString &path) { return LoadDataFile(path); };
    if (!VarTableHooks().showDeferredMessage) VarTableHooks().showDeferredMessage = [this] { ShowDeferredMessage(); };
    TModemHost &mh = ModemHost();
    mh.StartTimeout = [this] { StartTimeout(); };
    mh.StopTimeout = [this] { StopTimeout(); };
    mh.RestartTimeout = [this] { RestartTimeout(); };
    mh.SetTimeoutInterval = [this](int ms) { TmrRsTout->setInterval(ms); };
    mh.TimeoutNow = [this] { TmrRsToutTimer(false); };
    mh.OpenPort = [this](TPortRecord &r, bool report) { return OpenPort(r, report); };
    mh.ClosePort = [this](TPortRecord &r) { ClosePort(r); };
    mh.ShowDeferredMessage = [this] { ShowDeferredMessage(); };
    mh.PanelChanged = [this] { PanelChanged(); };
    mh.LoadDataFile = [this](const QString &path) { return LoadDataFile(path); };
    mh.SetModemChecked = [this](bool on) { Modem1->setChecked(on); };
    mh.CloseLocalWait = [this] {
        if (LocalWaitDialog) {
            // Closed by the panel's hello: the wait ends without an abort.
            if (auto *d = qobject_cast<QDialog *>(LocalWaitDialog)) d->setResult(QDialog::Accepted);
            LocalWaitDialog->hide();
            LocalWaitDialog->repaint();
            LocalWaitDialog->close();
        }
    };
    mh.CloseOnlineWindows = [] {
        HideIfShowing(FormAwarie);
        HideIfShowing(FormZegar);
        HideIfShowing(FormKeypad);
        HideIfShowing(FormKeypad5);
        HideIfShowing(FormKeypad6);
    };
    mh.ModemRS = &ModemRS;
    RegisterModemTransfers();
    RegisterOnlineModem();
    WriteTableHooks().refresh = [] {
        if (FormTesty) FormTesty->BitBtn4Click();
    };
    WriteTableHooks().runChosen = [](const TWriteRun &run) {
        if (FormTesty) FormTesty->ShowWriteRun(run);
    };
    auto *toggle = new TPortToggleFilter(this);
    StatusBar1->installEventFilter(toggle);
    Label1->installEventFilter(toggle);
}

// ---------------------------------------------------------------------------
// ports

bool TForm1::OpenPort(TPortRecord &rec, bool showError)
{
    // The line settings a device needs go to the port only: the stored
    // records keep what the user configured. The link takes them only when
    // it is not open on another device (that one keeps its settings).
    TPortRecord line = rec;
    const int t = DeviceType;
    // No request queued on one line goes out on another.
    ClearOnlineRequests();
    ResetOnlineRs();
    ResetOnlineModem();
    switch (LineOf(t)) {
    case TLineKind::Wireless:
        line.Baud = WirelessBaudIndex;
        line.Parity = paNone;
        break;
    case TLineKind::Module:
        if (FormCMX4) {
            FormCMX4->Session().ModuleVersion.clear();
            FormCMX4->Session().LoggedIn = false;
        }
        if (&rec == &PortRS) {
            line.Baud = ModuleBaudIndex;
            line.Parity = paNone;
        }
        break;
    case TLineKind::Local:
        if (&rec == &PortRS) {
            line.Baud = LocalBaudIndex;
            line.Parity = paEven;
        }
        break;
    case TLineKind::Panel:
        if (&rec == &PortRS) line.Baud = cbr4800;
        break;
    }
    CommState = stop_;
    if (SerialPort) SerialPort->OpenComm(line);
    rec.Open = line.Open;
    if (!rec.Open && showError) {
        PlayWaveOrBeep(QStringLiteral("Ding"));
        T10Dlg::Message(Tekst(txt::txPortPrefix) + PortAndDevice(rec) + Tekst(txt::txNiedostepny) + OpenFailureReason(),
                        T10Dlg::Error, false);
    }
    UpdateStatus();
    return rec.Open != 0;
}

bool TForm1::PortRSReadyOrSay()
{
    TPortRecord &rs = PortRS;
    if (rs.Open && LinkOn(rs)) return true;
    // A port that went away (or was never opened) is tried once more.
    if (!ModemRS.Open && OpenPort(rs, false)) return true;
    return RsPortOpenOrSay(rs);
}

void TForm1::ClosePort(TPortRecord &rec)
{
    ClearOnlineRequests();
    ResetOnlineRs();
    ResetOnlineModem();
    try {
        // Only the record's own device is hung up and closed.
        if (LinkOn(rec)) {
            SerialPort->HangUp();
            SerialPort->Close();
        }
    } catch (...) {
    }
    rec.Open = 0;
    UpdateStatus();
}

void TForm1::ParityEven()
{
    PortRS.Parity = paEven;
    if (LinkOn(PortRS)) SerialPort->SetParity(PortRS.Parity);
}

void TForm1::ParityNone()
{
    PortRS.Parity = paNone;
    if (LinkOn(PortRS)) SerialPort->SetParity(PortRS.Parity);
}

void TForm1::Line1200None()
{
    PortRS.Parity = paNone;
    PortRS.Baud = cbr1200;
    if (LinkOn(PortRS)) {
        SerialPort->SetParity(PortRS.Parity);
        SerialPort->SetBaud(PortRS.Baud);
    }
}

void TForm1::Line4800Even()
{
    TmrRsTout->setInterval(RsTimeoutMs);
    PortRS.Parity = paEven;
    PortRS.Baud = cbr4800;
    if (LinkOn(PortRS)) {
        SerialPort->SetParity(PortRS.Parity);
        SerialPort->SetBaud(PortRS.Baud);
    }
}

// ---------------------------------------------------------------------------
// response timer

namespace {
// The byte can begin the answer the response timer waits for: a panel frame's
// first byte (the modem's command mode asks the modem window instead).
bool CanBeginAwaitedAnswer(std::uint8_t b)
{
    if (CommState == modem_) return b == 0x01;
    return TSerialPort::CanBeginFrame(b);
}

// The longest reply the response timer's state awaits, in the bytes its handler
// needs (a modem reply taken "once more than" its length has come counts that
// byte too); 0: the state awaits no reply.
int LongestAwaitedReply()
{
    const bool kv5 = SessionOf(DeviceType) == TFamilySession::Kv5;
    switch (CommState) {
    case odczyt_:
    case zda_odczyt_:
        return RsBlockReplySize;
    case zapis_:
        return RsAwaitedReplySize();
    case online_:
        return RsStateReplySize;
    case LCDrd_:
        return LcdDataFrameSize;
    case LCDwr_:
        // The write's reads (the version, the read-backs), its acks and the end.
        return LcdAwaitedReplySize();
    case modem_:
        // The session's commands in phase 3: start, end, suspension (their "NG" too).
        return ModemPhase == 3 ? (kv5 ? Kv5ReplySize : ModemReplyHeader) : 0;
    case modem_odczyt_:
        return kv5 ? Kv5ReadReplySize : ModemReplyHeader + (16 << std::min<int>(RdSize, 3)) + 1;
    case modem_zapis_:
        // A KV-5's "wr" (or its 13-byte "ng"); else the header, or the data read back.
        if (kv5) return std::max(Kv5WriteReplySize + 1, Kv5ReplySize);
        return WrPhase == 3 ? ModemReplyHeader + (16 << std::min<int>(WrSize, 3)) + 1 : ModemReplyHeader;
    case modem_online_:
        // The KV-5 keypad's status query is an "rd"; else the "Y" state reply.
        return kv5 ? Kv5ReadReplySize : ModemStateReplySize + 1;
    default:
        return 0;
    }
}

// The bytes still to come of the longest reply the arrived bytes can begin
// (from the last byte that can begin one), -1 when none can.
int FrameRest(const QByteArray &arrived, int longest)
{
    if (longest <= 0) return -1;
    for (int at = int(arrived.size()) - 1; at >= 0; --at)
        if (CanBeginAwaitedAnswer(std::uint8_t(arrived[at]))) return std::max(0, longest - int(arrived.size() - at));
    return -1;
}

// How much longer an answer that has begun to arrive since the mark is awaited:
// the line time of the rest of the longest text, hello or reply it can become,
// plus a margin, once. -1: nothing has begun.
int AnswerRestMs(std::uint64_t mark)
{
    if (!SerialPort) return -1;
    const QByteArray arrived = SerialPort->ArrivedSince(mark);
    const int rest = ModemCommandMode() || ModemHelloWait() ? ModemAnswerRest(arrived)
                                                            : FrameRest(arrived, LongestAwaitedReply());
    return rest < 0 ? -1 : BegunAnswerWaitMs(SerialPort->Comm(), rest);
}
}  // namespace

// The timer ran once for the rest of a begun answer: its own interval again,
// unless one was set meanwhile.
void TForm1::EndAnswerRest()
{
    if (m_answerRestMs >= 0 && TmrRsTout->interval() == m_answerRestMs) TmrRsTout->setInterval(m_answerIntervalMs);
    m_answerRestMs = -1;
}

void TForm1::StartTimeout()
{
    // Run after every write: the device gets the whole interval from the end
    // of the write, also when the interval of an earlier step still runs.
    m_answerAwaited = false;
    if (SerialPort) m_answerMark = SerialPort->Received();
    EndAnswerRest();
    TmrRsTout->start();
}

void TForm1::StopTimeout()
{
    TmrRsToutTag = 0;
    if (FormTesty) FormTesty->SetTimerLine(QString());
    TmrRsTout->stop();
    EndAnswerRest();
}

void TForm1::RestartTimeout()
{
    TmrRsTout->stop();
    EndAnswerRest();
    TmrRsToutTag = 0;
    // What came before the restart has been handled: it is no answer arriving.
    m_answerAwaited = false;
    if (SerialPort) m_answerMark = SerialPort->Received();
    TmrRsTout->start();
}

void TForm1::TmrRsToutTimer(bool fromTimer)
{
    if (FormShowing(FormNewPlt)) return;
    if (TRadioSession *rs = TRadioSession::Attached(); rs && rs->Active()) {
        // -1: the next record not yet read (the receiver session keeps the count).
        if (!rs->PassDone) rs->ResponseTimeout();
        return;
    }
    if (FamilyHas(DeviceType, &TDeviceFamilyRow::EditorSpeaks)) return;
    if (fromTimer) LastPanelError = 0;
    if (CommState == stop_ || CommState == modem_ready_ || CommState == start_rs_kv6_) {
        StopTimeout();
        return;
    }
    EndAnswerRest();
    // An answer that has begun to arrive since the interval started (or waits in the port
    // behind this timer's event) is awaited once for its rest, not asked for again.
    const int restMs = fromTimer && !m_answerAwaited ? AnswerRestMs(m_answerMark) : -1;
    if (restMs >= 0) {
        m_answerAwaited = true;
        LogLine(QStringLiteral("Rs Timeout: answer arriving, ") + TransferStateName(CommState));
        m_answerIntervalMs = TmrRsTout->interval();
        m_answerRestMs = restMs;
        TmrRsTout->start(restMs);
        return;
    }
    if (SerialPort && (PortOpen(PortRS) || PortOpen(ModemRS))) SerialPort->RefreshCts();
    LogLine(QStringLiteral("Rs Timeout, cnt=") + QString::number(TmrRsToutTag) + QLatin1Char(' ') +
            TransferStateName(CommState));
    if (IsKv10Plus(DeviceType) || (SerialPort && SerialPort->Cts)) ++TmrRsToutTag;
    if (TmrRsToutTag > 5) {
        TmrRsToutTag = 0;
        TmrRsTout->stop();
        // A KV-5 answer that comes after this belongs to no request.
        if (SessionOf(DeviceType) == TFamilySession::Kv5) Kv5GiveUp();
        const bool endUnconfirmed =
            ModemState(CommState) && (EndCommandSent || (TModemSession::Current() && TModemSession::Current()->SuspendSent));
        // A session write that sent data may have left part of the panel written.
        const bool sessionPartly =
            CommState == modem_zapis_ && (SessionOf(DeviceType) == TFamilySession::Kv5 ? Kv5WritePartly() : ModemWritePartly());
        // A session read given up leaves the data as they were before it.
        if (CommState == modem_odczyt_ && ModemHost().TransferLost) ModemHost().TransferLost();
        // An RS-232 write that sent a data block says the panel may hold part of the data.
        QString reason = RsWriteFailText(Tekst(txt::txNieOdpowiada));
        if (CommState == odczyt_ || CommState == zda_odczyt_ || CommState == zapis_) RsSessionEnd();
        // An LCD keypad write that sent a frame says the same.
        if (CommState == LCDrd_ || CommState == LCDwr_) {
            reason = LcdFailText(reason);
            LcdSessionEnd();
        }
        if (sessionPartly) reason += QLatin1Char('\r') + Tekst(txt::mtZapisCzesciowy);
        // A session over the local link falls back to rest, not to a modem.
        CommState = ModemState(CommState) && !LocalLink ? modem_ : stop_;
        WritePending = false;
        ErrorMessage = reason;
        // An end the panel never confirmed still ends the call.
        if (endUnconfirmed && TModemSession::Current()) TModemSession::Current()->EndUnconfirmed();
        ShowDeferredMessage();
        return;
    }
    TModemSession *session = TModemSession::Current();
    if (ModemState(CommState) && EndCommandSent) {
        if (session) session->SendEnd();
        return;
    }
    if (ModemState(CommState) && session && session->SuspendSent) {
        session->SendSuspend();
        return;
    }
    switch (CommState) {
    case odczyt_:
    case zda_odczyt_:
        RsReadTimeout();
        break;
    case zapis_:
        RsWriteTimeout();
        break;
    case online_:
        SendOnlineRs(OnlineState.KeypadPartition);
        TmrRsToutTag = 0;
        break;
    case modem_online_:
        if (SessionOf(DeviceType) == TFamilySession::Kv5) {
            if (FormKeypad5) {
                if (fromTimer) FormKeypad5->GiveUpCommand();
                FormKeypad5->SendNextRequest();
            }
        } else {
            if (fromTimer) GiveUpModemKey();
            SendOnlineModem(IsKv6(DeviceType) ? OnlineState.Kv6PollPartition : OnlineState.KeypadPartition);
        }
        TmrRsToutTag = 0;
        break;
    case LCDrd_:
    case LCDwr_:
        LcdTimeout();
        break;
    case modem_:
        if (FormModProc) FormModProc->ModemTimeout();
        else if (session) session->ModemTimeout();
        break;
    case modem_odczyt_:
    case modem_zapis_:
        if (SerialPort) {
            QByteArray unread(SerialPort->Available(), '\0');
            if (!unread.isEmpty() && SerialPort->PeekBytes(reinterpret_cast<std::uint8_t *>(unread.data()), int(unread.size())))
                LogLine(HexCharDump(unread));
        }
        modemxfer::MemoLine(Tekst(txt::mtBrakOdpowiedzi));
        if (SessionOf(DeviceType) == TFamilySession::Kv5) {
            if (CommState == modem_odczyt_) SendKv5Read(ModemRepeat);
            else SendKv5Write(ModemRepeat);
            break;
        }
        if (CommState == modem_odczyt_) SendModemRead(ModemRepeat, ModemKeepSize);
        else SendModemWrite(ModemRepeat);
        break;
    default:
        // LCD-keypad and modem-session steps are resent by their own units.
        break;
    }
}

// ---------------------------------------------------------------------------
// deferred messages

void TForm1::ShowDeferredMessage()
{
    // Shown outside the receive path, 5 ms later.
    TimerMSG->start();
}

void TForm1::TimerMSGTimer()
{
    TimerMSG->stop();
    // A result and an error queued together are both shown, the result first.
    if (!ResultMessage.isEmpty()) {
        const QString t = ResultMessage;
        ResultMessage.clear();
        PlayWaveOrBeep(QStringLiteral("Ding"));
        T10Dlg::Message(t, T10Dlg::Information, false);
    }
    if (!ErrorMessage.isEmpty()) {
        const QString t = ErrorMessage;
        ErrorMessage.clear();
        PlayWaveOrBeep(QStringLiteral("Ding"));
        T10Dlg::Message(t, T10Dlg::Error, false);
    }
}

// ---------------------------------------------------------------------------
// status

void TForm1::UpdateStatus()
{
    if (SerialPort) SerialPort->UpdateStatus();
}

namespace {
// QProgressBar paints at once on a new value or text visibility; with its
// updates held the paint is queued instead.
void ShowBarQueued(QProgressBar *bar, int max, int value, bool textVisible, const QString &format)
{
    max = std::max(1, max);
    value = std::clamp(value, 0, max);
    if (bar->maximum() == max && bar->value() == value && bar->isTextVisible() == textVisible && bar->format() == format)
        return;
    const bool held = bar->updatesEnabled();
    if (held) bar->setUpdatesEnabled(false);
    if (bar->maximum() != max) bar->setMaximum(max);
    bar->setValue(value);
    bar->setTextVisible(textVisible);
    bar->setFormat(format);
    if (held) bar->setUpdatesEnabled(true);  // queues the update
}
}  // namespace

void TForm1::ApplyLinkStatus(const TLinkStatus &st)
{
    // A refresh that leaves the port text or the lamp alone keeps the last one pending.
    const bool panel = st.PortPanelChanged || m_status.PortPanelChanged;
    const QString panelText = st.PortPanelChanged ? st.PortPanel : m_status.PortPanel;
    const bool lamp = st.G2Color || st.G2FontColor;
    const std::uint32_t back = lamp ? st.G2Color : m_status.G2Color;
    const std::uint32_t fore = lamp ? st.G2FontColor : m_status.G2FontColor;
    m_status = st;
    m_status.PortPanelChanged = panel;
    m_status.PortPanel = panelText;
    m_status.G2Color = back;
    m_status.G2FontColor = fore;
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        m_statusTimer->setSingleShot(true);
        m_statusTimer->setInterval(StatusShowMs);
        connect(m_statusTimer, &QTimer::timeout, this, [this] { ShowLinkStatus(); });
    }
    // The idle handler refreshes after every emptied queue: a state already on show starts nothing.
    const TLinkStatus &v = m_statusView;
    const bool news = !m_statusViewValid || m_status.G1.Max != v.G1.Max || m_status.G1.Position != v.G1.Position ||
                      m_status.G1.ShowText != v.G1.ShowText || m_status.G1.Caption != v.G1.Caption ||
                      m_status.G2Max != v.G2Max || m_status.G2Position != v.G2Position ||
                      m_status.G3Max != v.G3Max || m_status.G3Position != v.G3Position ||
                      (m_status.PortPanelChanged && m_status.PortPanel != StatusText(0)) ||
                      ((m_status.G2Color || m_status.G2FontColor) &&
                       (m_status.G2Color != G2->BackColor() || m_status.G2FontColor != G2->ForeColor()));
    if (news && !m_statusTimer->isActive()) m_statusTimer->start();
}

void TForm1::ShowLinkStatus()
{
    const TLinkStatus st = m_status;
    m_statusView = st;
    m_statusViewValid = true;
    m_status.PortPanelChanged = false;
    m_status.G2Color = m_status.G2FontColor = 0;
    ShowBarQueued(G1, st.G1.Max, st.G1.Position, st.G1.ShowText, st.G1.Caption + QStringLiteral("%p%"));
    G2->SetMaxValue(std::max(1, st.G2Max));
    G2->SetProgress(st.G2Position);
    ShowBarQueued(G3, st.G3Max, st.G3Position, G3->isTextVisible(), G3->format());
    if (st.PortPanelChanged) StatusText(0, st.PortPanel);
    // The port lamp: its background and its pie (a refresh that stops early sets neither).
    if (st.G2Color || st.G2FontColor) {
        G2->SetBackColor(st.G2Color);
        G2->SetForeColor(st.G2FontColor);
    }
}

// ---------------------------------------------------------------------------
// commands

void TForm1::ToolButtonRdClick(QObject *)
{
    if (IsWirelessCtl(DeviceType)) {
        if (FormRbz) FormRbz->Button1Click(this);
        return;
    }
    if (IsCmx(DeviceType)) {
        if (FormCMX4) FormCMX4->BBrdClick(this);
        return;
    }
    WritePending = false;
    if (InModemStates(CommState)) {
        CommState = modem_odczyt_;
        modemxfer::MemoReset(Tekst(txt::mdStartOdczytu));
        if (SessionOf(DeviceType) == TFamilySession::Kv5) SendKv5Read(0);
        else SendModemRead(0, 3);
        return;
    }
    if (SessionOf(DeviceType) == TFamilySession::Kv10) {
        if (!RsPortOpenOrSay(PortRS)) return;
        CommState = odczyt_;
        SendRsRead(0);
    } else if (SessionOf(DeviceType) == TFamilySession::Kv5 || SessionOf(DeviceType) == TFamilySession::Kv6) {
        // KV-5 and KV-6 data go over a panel session only: say so, send nothing.
        T10Dlg::Message(Tekst(txt::txOdczytWlasnymLaczem), T10Dlg::Information, false);
    }
}

void TForm1::ToolButtonWRClick(QObject *)
{
    if (IsWirelessCtl(DeviceType)) {
        if (FormRbz) FormRbz->Button3Click(this);
        return;
    }
    if (IsCmx(DeviceType)) {
        if (FormCMX4) FormCMX4->BBwrClick(this);
        return;
    }
    if (InModemStates(CommState)) {
        CommState = modem_zapis_;
        if (FormModProc) FormModProc->Memo1->Clear();
        if (SessionOf(DeviceType) == TFamilySession::Kv5) {
            SendKv5Write(0);
        } else if (SessionOf(DeviceType) == TFamilySession::Kv6) {
            SendModemWrite(0);
        } else if (SessionOf(DeviceType) == TFamilySession::Kv10) {
            // A KV-10 write first reads block 15 to keep the panel's adr_man bytes.
            WritePending = true;
            CommState = modem_odczyt_;
            RdFirstPass = true;
            SendModemRead(15, 0);
        }
        return;
    }
    if (SessionOf(DeviceType) == TFamilySession::Kv10) {
        if (!RsPortOpenOrSay(PortRS)) return;
        // The write starts with block 0 for the version check.
        WritePending = true;
        CommState = odczyt_;
        SendRsRead(0);
    } else if (SessionOf(DeviceType) == TFamilySession::Kv5 || SessionOf(DeviceType) == TFamilySession::Kv6) {
        T10Dlg::Message(Tekst(txt::txZapisWlasnymLaczem), T10Dlg::Information, false);
    }
}

void TForm1::ToolButtonRdEvClick(QObject *)
{
    if (FamilyHas(DeviceType, &TDeviceFamilyRow::EditorSpeaks)) return;
    if (!InModemStates(CommState)) {
        // Outside a session only the KV-10 frames go out, and only on an open port.
        if (SessionOf(DeviceType) != TFamilySession::Kv10) {
            T10Dlg::Message(Tekst(txt::txZdarzeniaWlasnymLaczem), T10Dlg::Information, false);
            return;
        }
        if (!RsPortOpenOrSay(PortRS)) return;
    }
    if (DataFileName.isEmpty()) {
        if (T10Dlg::Message(Tekst(txt::txZapiszPrzedZdarzeniami), T10Dlg::Error, true) == T10Dlg::Yes)
            Zapiszjako1Click(this);
        if (DataFileName.isEmpty()) return;
    }
    TFormEV *ev = EnsureFormEV();
    ShowMdiChild(ev, false);  // the list window is kept, as the events command keeps it
    if (!InModemStates(CommState)) {
        WritePending = false;
        CommState = zda_odczyt_;
        SendRsRead(4);
    } else {
        CommState = modem_odczyt_;
        WritePending = false;
        modemxfer::MemoReset(Tekst(txt::mdStartOdczytuZdarzen));
        if (SessionOf(DeviceType) == TFamilySession::Kv5) SendKv5Read(32);
        else SendModemRead(64, 3);
    }
}

void TForm1::ToolButtonCancelClick(QObject *)
{
    if (IsWirelessCtl(DeviceType)) {
        if (FormRbz) FormRbz->Button2Click(this);
        return;
    }
    if (IsCmx(DeviceType)) {
        if (FormCMX4) FormCMX4->BitBtn3Click(this);
        return;
    }
    HideIfShowing(FormAwarie);
    HideIfShowing(FormZegar);
    HideIfShowing(FormKeypad);
    HideIfShowing(FormKeypad5);
    HideIfShowing(FormKeypad6);
    ClearOnlineRequests();
    ResetOnlineRs();
    ResetOnlineModem();
    RsSessionEnd();
    WritePending = false;
    if (LocalLink || PortOpen(ModemRS)) {
        CommState = modem_ready_;
        if (FormModProc) FormModProc->Memo1->Lines().Add(Tekst(txt::txPrzerwano));
        PanelChanged();
    } else {
        CommState = stop_;
    }
}

void TForm1::ToolButtonOnLnClick(QObject *)
{
    // The enabled state follows the read right; the command checks it again.
    if (!CurrentUserHas(urReadData)) return;
    QWidget *w = SessionOf(DeviceType) == TFamilySession::Kv5 ? static_cast<QWidget *>(FormKeypad5)
                 : IsKv6(DeviceType) ? static_cast<QWidget *>(FormKeypad6)
                                     : static_cast<QWidget *>(FormKeypad);
    // The KV-10 keypad outside a session polls over RS-232: a closed port is told at once.
    if (w && w == FormKeypad && CommState == stop_ && !RsPortOpenOrSay(PortRS)) return;
    // The KV-5 and KV-6 keypads poll only over a panel session (modem or local connection):
    // without one, say what is missing instead of opening a keypad that nothing fills.
    if (w && w != FormKeypad && !PortOpen(ModemRS) && !LocalLink && !InModemStates(CommState)) {
        PlayWaveOrBeep(QStringLiteral("Ding"));
        T10Dlg::Message(Tekst(txt::kpOnLineBezSesji), T10Dlg::Error, false);
        return;
    }
    if (w) {
        w->show();
        w->raise();
    }
}

void TForm1::Modem1Click(QObject *)
{
    LocalLink = false;
    if (FormModProc && FormModProc->Showing()) {
        FormModProc->Przywr1Click();
        return;
    }
    if (PortOpen(PortRS)) ClosePort(PortRS);
    if (!PortOpen(ModemRS)) OpenPort(ModemRS, true);
    if (PortOpen(ModemRS)) {
        CommState = modem_;
        if (FormModProc) {
            FormModProc->PortRecord = &ModemRS;
            FormModProc->InitModem();
        }
    } else {
        HideIfShowing(FormModProc);
    }
    Modem1->setChecked(PortOpen(ModemRS));
}

void TForm1::RS2321Click(QObject *)
{
    if (PortOpen(ModemRS)) {
        if (FormModProc) {
            FormModProc->show();
            FormModProc->raise();
        }
        return;
    }
    if (PortOpen(PortRS)) return;
    TmrRsTout->setInterval(RsTimeoutMs);
    OpenPort(PortRS, true);
}

void TForm1::ToolButtonKonfClick(QObject *)
{
    const bool rsWas = PortOpen(PortRS);
    const bool modemWas = PortOpen(ModemRS);
    if (rsWas) ClosePort(PortRS);
    if (modemWas) ClosePort(ModemRS);
    if (FormKonf) FormKonf->exec();
    if (rsWas)
        OpenPort(PortRS, true);
    else if (modemWas)
        OpenPort(ModemRS, true);
}

void TForm1::ShStanMouseDown()
{
    G2->SetColor(clYellow);
    G2->Repaint();
    if (PortOpen(ModemRS)) {
        if (FormModProc) {
            FormModProc->show();
            FormModProc->raise();
        }
    } else if (PortOpen(PortRS)) {
        ClosePort(PortRS);
    } else {
        OpenPort(PortRS, true);
    }
}

void TForm1::ShStanMouseUp() { G2->SetColor(clBtnFace); }

void TForm1::Komunikacja1Click(QObject *)
{
    Odczyt1->setEnabled(ToolButtonRd->isEnabled());
    Zapis1->setEnabled(ToolButtonWR->isEnabled());
    Odczytzdarze1->setEnabled(ToolButtonRdEv->isEnabled());
    LocalConnectEnable();
}

void TForm1::LocalConnectEnable()
{
    Pol_KV10H->setEnabled(IsKv10(DeviceType) && PortOpen(PortRS) && CommState == stop_);
    KV6v4RS2321->setEnabled(!PortOpen(ModemRS));
    KV5v1RS2321->setEnabled(!PortOpen(ModemRS));
    Zakocz1->setVisible(LocalLink);
}

// ---------------------------------------------------------------------------
// local connections

void TForm1::Pol_KV10HClick(QObject *)
{
    if (FormRsCon) FormRsCon->exec();
}

void TForm1::KV6v4RS2321Click(QObject *) { LocalConnect(false); }

void TForm1::KV5v1RS2321Click(QObject *) { LocalConnect(true); }

void TForm1::LocalConnect(bool kv5)
{
    if (!PortOpen(PortRS)) OpenPort(PortRS, true);
    if (!PortOpen(PortRS)) return;
    const auto family = [kv5] {
        return kv5 ? IsKv5(DeviceType) : LineOf(DeviceType) == TLineKind::Local;
    };
    if (!family()) KV10V4plus1Click(kv5 ? KV51 : KV6V4plus1);
    // No new data (Cancel in the save question): nothing starts on another panel's data.
    if (!family()) return;
    LocalBaudIndex = cbr2400;
    LocalLink = false;
    PortRS.Baud = cbr2400;
    if (LinkOn(PortRS)) SerialPort->SetBaud(PortRS.Baud);
    CommState = start_rs_kv6_;

    delete LocalWaitDialog;
    auto *dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("LocalWaitDialog"));
    dlg->setWindowTitle(QCoreApplication::applicationName());
    dlg->setMinimumWidth(320);
    auto *lay = new QVBoxLayout(dlg);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(dlg);
    icon->setPixmap(dlg->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *label = new QLabel(Tekst(txt::lwStartService) + Tekst(kv5 ? txt::lwFs78 : txt::lwFs112), dlg);
    label->setObjectName(QStringLiteral("Label1"));
    row->addWidget(icon);
    row->addWidget(label, 1);
    auto *abort = new QPushButton(Tekst(txt::lwAbort), dlg);
    abort->setObjectName(QStringLiteral("BitBtnAbort"));
    lay->addLayout(row);
    lay->addWidget(abort, 0, Qt::AlignCenter);
    QObject::connect(abort, &QPushButton::clicked, dlg, [dlg] { dlg->done(mrAbort); });
    LocalWaitDialog = dlg;
    AddPortWait(dlg);
    // Abort, Esc or the window's close end the wait; only the hello handler
    // closes it accepted.
    if (dlg->exec() != QDialog::Accepted) CommState = stop_;
}

void TForm1::Zakocz1Click(QObject *)
{
    if (TModemSession *s = TModemSession::Current()) s->EndLocal();
    CommState = stop_;
}
