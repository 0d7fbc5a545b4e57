#include "comm/ModemProc.h"
#include "comm/LineWatch.h"
#include <cstring>
#include <QDir>
#include <QSet>
#include <QMenu>
#include <QSystemTrayIcon>
#include "comm/Exchange.h"
#include "comm/Kv5Exchange.h"
#include "comm/ModemLink.h"
#include "comm/SerialLink.h"
#include "comm/UnitIdList.h"
#include "comm/Online.h"
#include "comm/UnitOLModem.h"
#include "comm/UnitModem.h"
#include "comm/UnitRd5.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "platform/FormPos.h"
#include "platform/T10Settings.h"
#include "platform/T10Dlg.h"

TFormModProc *FormModProc = nullptr;

using namespace modemrx;

namespace {
int CurrentStep()
{
    const TModemSession *s = TModemSession::Current();
    return s ? s->Step : 0;
}
}  // namespace

bool ModemCommandMode()
{
    if (CommState != modem_ || ModemPhase == 3) return false;
    return !(ModemPhase == 2 && TModemSession::Current() && CurrentStep() == 2);
}

namespace {
// The longest line a CONNECT text can be (its speed and protocol report included).
constexpr int LongestConnectLine = 40;

// The bytes still to come of the longest taken text the arrived lines can become
// (its line end included), -1 when no line begins one.
int TextRest(const QByteArray &arrived, const QList<QByteArray> &texts)
{
    int rest = -1;
    int i = 0;
    const int n = int(arrived.size());
    while (i < n) {
        int end = i;
        while (end < n && arrived[end] != '\r' && arrived[end] != '\n') ++end;
        int ends = 0;  // the line-end bytes after it (CR LF)
        while (end + ends < n && ends < 2 && (arrived[end + ends] == '\r' || arrived[end + ends] == '\n')) ++ends;
        const QByteArray l = arrived.mid(i, end - i).trimmed();
        i = end + std::max(ends, 1);
        // An echoed command begins with AT; no text of the modem does.
        if (l.isEmpty() || l.startsWith("AT")) continue;
        for (const QByteArray &t : texts) {
            int whole = -1;
            if (t.startsWith(l)) whole = t == "CONNECT" ? LongestConnectLine : int(t.size());
            else if (l.startsWith(t)) whole = t == "CONNECT" ? std::max(LongestConnectLine, int(l.size())) : int(l.size());
            if (whole >= 0) rest = std::max(rest, whole - int(l.size()) + 2 - ends);
        }
    }
    return rest;
}

// The bytes still to come of a panel hello the arrived bytes can begin (a 0x01,
// maybe with the first letters of a hello header), -1 when none can.
int HelloRest(const QByteArray &arrived)
{
    static const char *const heads[] = {"c5", "a5", "b5", "HI", "hi"};
    // The last hello begun is the one with the most still to come.
    for (int at = int(arrived.size()) - 1; at >= 0; --at) {
        if (arrived[at] != '\x01') continue;
        const QByteArray letters = arrived.mid(at + 1, 2);
        for (const char *h : heads)
            if (QByteArray(h).startsWith(letters)) return std::max(0, HelloSize - int(arrived.size() - at));
    }
    return -1;
}
}  // namespace

bool ModemHelloWait()
{
    return CommState == modem_ && ModemPhase == 2 && TModemSession::Current() && CurrentStep() == 2;
}

int ModemAnswerRest(const QByteArray &arrived)
{
    if (ModemHelloWait()) return HelloRest(arrived);
    if (!FormModProc) return -1;
    const QList<QByteArray> texts = FormModProc->TextsTaken();
    return texts.isEmpty() ? -1 : TextRest(arrived, texts);
}

namespace {
constexpr int ToolCaptionHeight = 26;  // a tool window's caption bar and frame
TModemHost &H() { return ModemHost(); }
std::uint8_t PanelByte(const Dl_Dt &v, int i = 0)
{
    return v.a != NoVarAddress && v.a + i < 1024 ? PanelImage[v.a + i] : 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// creation

TFormModProc::TFormModProc(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormModProc"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetBorderStyle(bsToolWindow);
    BitBtnQ = new TBitBtn(this);
    BitBtnSusp = new TBitBtn(this);
    BitBtnCall = new TBitBtn(this);
    BitBtnOK = new TBitBtn(this);
    BitBtnTak = new TBitBtn(this);
    Memo1 = new TMemo(this);
    StaticText1 = new TStaticText(this);
    BitBtnNie = new TBitBtn(this);
    Panel1 = new TPanel(this);
    RB_zd = new TRadioButton(Panel1);
    RB_loc = new TRadioButton(Panel1);
    RB_KV6bm = new TRadioButton(Panel1);
    Timer1 = new TTimer(this, Times.Tick);
    Timer1->SetPrecise(true);  // counts the pause before a redial
    Timer1->SetEnabled(false);
    TimerKeepOnLine = new TTimer(this, Times.KeepAliveIdle);
    TimerKeepOnLine->SetPrecise(true);

    Memo1->SetReadOnly(true);
    Memo1->SetFontName(QStringLiteral("Liberation Mono"));
    Memo1->SetFontColor(clBlue);
    StaticText1->SetFontBold(true);
    BitBtnTak->SetDefault(true);
    BitBtnNie->Cancel = true;
    BitBtnSusp->Hide();
    BitBtnOK->Hide();
    RB_zd->setChecked(true);

    BitBtnQ->SetBounds(8, 96, 88, 25);
    BitBtnSusp->SetBounds(8, 96, 88, 25);
    BitBtnCall->SetBounds(104, 96, 88, 25);
    BitBtnOK->SetBounds(104, 96, 88, 25);
    BitBtnTak->SetBounds(200, 96, 88, 25);
    BitBtnNie->SetBounds(296, 96, 88, 25);
    StaticText1->SetBounds(8, 4, 376, 16);
    Memo1->SetBounds(8, 22, 376, 70);
    Panel1->SetBounds(8, 128, 376, 44);
    Panel1->CaptionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    RB_zd->SetBounds(80, 13, 90, 18);
    RB_loc->SetBounds(170, 13, 90, 18);
    RB_KV6bm->SetBounds(260, 13, 112, 18);
    resize(392, 202 - ToolCaptionHeight);

    BitBtnQ->OnClick = [this](TObject *s) { BitBtnQClick(s); };
    BitBtnSusp->OnClick = [this](TObject *s) { BitBtnSuspClick(s); };
    BitBtnCall->OnClick = [this](TObject *s) { BitBtnCallClick(s); };
    BitBtnOK->OnClick = [this](TObject *) { Close(); };
    BitBtnTak->OnClick = [this](TObject *s) { BitBtnTakClick(s); };
    BitBtnNie->OnClick = [this](TObject *s) { BitBtnNieClick(s); };
    RB_zd->OnClick = [this](TObject *) { RB_zdClick(); };
    RB_loc->OnClick = [this](TObject *) { RB_locClick(); };
    RB_KV6bm->OnClick = [this](TObject *) { RB_KV6bmClick(); };
    connect(RB_zd, &QRadioButton::clicked, this, [this] { RB_zdClick(); });
    connect(RB_loc, &QRadioButton::clicked, this, [this] { RB_locClick(); });
    connect(RB_KV6bm, &QRadioButton::clicked, this, [this] { RB_KV6bmClick(); });
    Timer1->OnTimer = [this](TObject *) { Timer1Timer(); };
    TimerKeepOnLine->OnTimer = [this](TObject *) { m_session.KeepAliveTick(); };
    KeyPreview = true;
    OnKeyDown = [this](TObject *, int &, TShiftState) { FormKeyDown(); };
    OnActivate = [this](TObject *) { FormActivate(); };
    OnClose = [this](TObject *, TCloseAction &) { FormClose(); };

    ModemTrayIcon = new QSystemTrayIcon(this);
    ModemTrayIcon->setIcon(QIcon(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modemtray.xpm"))));
    PopupMenu1 = new QMenu(this);
    Przywr1 = PopupMenu1->addAction(QString());
    connect(Przywr1, &QAction::triggered, this, [this] { Przywr1Click(); });
    ModemTrayIcon->setContextMenu(PopupMenu1);
    connect(ModemTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) Przywr1Click();
    });
    TModemSessionView &v = m_session.View;
    v.MemoAdd = [this](const QString &l) { MemoAdd(l); };
    v.MemoClear = [this] { Memo1->Clear(); };
    v.SetCaption = [this](const QString &t) { SetCaption(t); };
    v.SetModemLine = [this](const QString &t) { StaticText1->SetCaption(t); };
    v.SetCloseText = [this](const QString &t) { BitBtnNie->SetCaption(t); };
    v.ShowButton = [this](TModemSessionView::TButton b, bool shown) {
        TBitBtn *btn = b == TModemSessionView::Call ? BitBtnCall : b == TModemSessionView::Answer ? BitBtnQ : BitBtnSusp;
        if (shown) btn->Show();
        else btn->Hide();
    };
    v.SetChoiceEnabled = [this](bool on) { Panel1->SetEnabled(on); };
    v.Show = [this] { ShowWindow(); };
    v.Visible = [this] { return isVisible(); };
    v.Remote = [this] { return RB_zd->Checked(); };
    v.Close = [this] { Close(); };
    v.PauseBetweenCalls = [this] { FormKeyDown(); };
    v.KeepAliveRunning = [this](bool on) { TimerKeepOnLine->SetEnabled(on); };
    v.KeepAliveInterval = [this](int ms) { TimerKeepOnLine->SetInterval(ms); };
    v.ChooseDataFile = [](int type, const QString &id) {
        if (!FormIdList || FormIdList->ListMatchingFiles(type, id) <= 0) return -1;
        if (FormIdList->exec() != QDialog::Accepted) return -1;
        return FormIdList->SelectedIndexPosition();
    };
    FormCreate();
    RegisterRoutes();
}

TFormModProc::~TFormModProc()
{
    if (SerialPort)
        for (TLinkRoute r : {TLinkRoute::ModemInit, TLinkRoute::ModemText}) SerialPort->ClearRoute(r);
    if (!RegistryKey.isEmpty()) SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
    if (FormModProc == this) FormModProc = nullptr;
}

void TFormModProc::FormCreate()
{
    BitBtnQ->SetCaption(Tekst(txt::mdOdbierz));
    BitBtnSusp->SetCaption(Tekst(txt::mdZawies));
    BitBtnCall->SetCaption(Tekst(txt::mdPolacz));
    BitBtnOK->SetCaption(QStringLiteral("OK"));
    BitBtnTak->SetCaption(Tekst(txt::mdMinimalizuj));
    StaticText1->SetCaption(Tekst(txt::mdModemLabel));
    BitBtnNie->SetCaption(Tekst(txt::mdZamknij));
    Panel1->SetCaption(Tekst(txt::mdPolaczPanel));
    RB_zd->SetCaption(Tekst(txt::mdZdalnie));
    RB_loc->SetCaption(Tekst(txt::mdLokalnie));
    RB_KV6bm->SetCaption(Tekst(txt::mdKv6bm));
    Przywr1->setText(Tekst(txt::mdPrzywroc));
    SetCaption(Tekst(txt::mdInicjowanie));
    if (!RegistryKey.isEmpty()) RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
    ConnectionStart = QDateTime();
    SuspensionTime = QDateTime();
}

void TFormModProc::RegisterRoutes()
{
    if (!SerialPort) return;
    TLinkRouteHandler init;
    init.Active = [this] { return Tag > 0; };
    init.Run = [this](const QByteArray &) { InitModem(); };
    SerialPort->SetRoute(TLinkRoute::ModemInit, init);
    TLinkRouteHandler text;
    text.Run = [this](const QByteArray &) { HandleModemText(); };
    SerialPort->SetRoute(TLinkRoute::ModemText, text);
    m_session.RegisterRoutes();
    // Dialling, and the wait for CONNECT after ATA: the modem switched off ends them too.
    CarrierWatch().ModemActive = [] {
        const int st = CurrentStep();
        return !LocalLink && CommState == modem_ && ModemPhase == 2 && (st == 7 || st == 9 || st == 11 || st == 12);
    };
    CarrierWatch().ModemOff = [this] {
        StopTimeout();
        Ready(Tekst(txt::mdNieOdpowiada));
    };
}

// ---------------------------------------------------------------------------
// helpers

QList<QByteArray> TFormModProc::TextsTaken() const
{
    static const QList<QByteArray> failures{"BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"};
    if (ModemPhase == 1) return Tag >= 2 ? QList<QByteArray>{"OK", "ERROR"} : QList<QByteArray>{};
    if (ModemPhase != 2) return {};
    switch (SessionStep) {
    case 1:
    case 6:
        return {"RING", "CONNECT"};
    case 7:
        return QList<QByteArray>{"CONNECT", "ERROR"} + failures;
    case 11:
        return QList<QByteArray>{"OK", "CONNECT"} + failures;
    case 9:
    case 12:
        return QList<QByteArray>{"CONNECT"} + failures;
    default:
        return {};  // 10: the pause between the two calls
    }
}

void TFormModProc::MemoAdd(const QString &line) { Memo1->Lines().Add(line); }

void TFormModProc::ShowWindow()
{
    m_inTray = false;
    Show();
    raise();
}

void TFormModProc::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    FormShow();
}


void TFormModProc::InitModem()
{
    if (!isVisible()) {
        if (m_inInit) return;  // the showing runs it
        m_inInit = true;
        ShowWindow();
        m_inInit = false;
    }
    LogLine(QStringLiteral("MODINIT") + QString::number(Tag));
    // A text that comes while the step's command still waits to go out answers an
    // earlier one (the hang-up's ATH): it is no answer to this step.
    if (Tag >= 2 && SerialPort && !SerialPort->WriterIdle()) {
        DropUnread();
        return;
    }
    TPortRecord empty;
    const TPortRecord &r = PortRecord ? *PortRecord : empty;
    auto step = [&](const QByteArray &error, const QByteArray &command, int next) {
        if (Avail() < 6) return;
        if (Find("\r\nOK\r\n") >= 0) {
            MemoAdd(QStringLiteral("OK"));
            DropUnread();
            MemoAdd(QString::fromLatin1(command));
            Tag = next;
            SendText(command + '\r');
        } else if (Find(error) >= 0) {
            CommState = stop_;
        }
    };
    switch (Tag) {
    case 0:
        StopTimeout();
        CommState = modem_;
        ModemPhase = 1;
        BitBtnNie->Show();
        BitBtnOK->Hide();
        BitBtnTak->Hide();
        BitBtnCall->Hide();
        BitBtnQ->Hide();
        BitBtnSusp->Hide();
        Panel1->SetEnabled(false);
        SetCaption(Tekst(txt::mdInicjowanie));
        StaticText1->SetCaption(ModemLine());
        Memo1->Clear();
        MemoAdd(TPortRecord::FieldText(r.Reset, 30));
        HangUp();
        TimerRestarted(Times.ResetWait);
        break;
    case 1:
        StopTimeout();
        TimerRestarted(Times.InitAnswer);
        Tag = 2;
        DropUnread();
        SendText(TPortRecord::FieldText(r.Reset, 30).toLatin1() + '\r');
        break;
    case 2: {
        const QByteArray cmd = QByteArray(r.CheckSignals ? "ATX4" : "ATX0") + "M" + QByteArray::number(r.Speaker) +
                               "L" + QByteArray::number(r.Volume);
        step("\r\nERROR", cmd, 3);
        break;
    }
    case 3:
        step("\r\nERRO", "AT" + TPortRecord::FieldText(r.Init1, 100).toLatin1(), 4);
        break;
    case 4:
        step("\r\nERRO", "AT" + TPortRecord::FieldText(r.Init2, 100).toLatin1(), 5);
        break;
    case 5:
        if (Avail() < 6) break;
        if (Find("\r\nOK\r\n") >= 0) {
            MemoAdd(QStringLiteral("OK"));
            DropUnread();
            MemoAdd(Tekst(txt::mdZainicjowany));
            SetCaption(Tekst(txt::mdGotowy));
            ModemPhase = 2;
            SessionStep = 6;
            StopTimeout();
            if (FormModem && FormModem->isVisible()) {
                BitBtnTak->Hide();
                BitBtnNie->Hide();
                BitBtnOK->Show();
            } else {
                BitBtnTak->Show();
                BitBtnCall->Show();
                Panel1->SetEnabled(true);
            }
        } else if (Find("\r\nERRO") >= 0) {
            CommState = stop_;
        }
        break;
    default:
        break;
    }
    if (CommState != modem_) {
        MemoAdd(QStringLiteral("ERROR"));
        MemoAdd(Tekst(txt::mdBledne));
        BitBtnNie->SetCaption(Tekst(txt::mdZamknij));
    }
}

// ---------------------------------------------------------------------------
// the modem's texts

void TFormModProc::HandleModemText()
{
    if (FormModem && FormModem->isVisible()) return;
    // After CONNECT the modem is in data mode: the line's bytes are the panel's, a
    // RING or any other text among them is no text of the modem.
    if (SessionStep == 2) {
        HandlePanelHello();
        return;
    }
    int ring = Find("RING");
    // A call of ours is under way (11: dialled, the OK not yet in): its rings
    // are dropped and what came with them is handled.
    for (const int s = SessionStep; ring >= 0 && (s == 7 || s == 9 || s == 10 || s == 11 || s == 12); ring = Find("RING")) {
        DropTo(ring + 4);
        DropLineEnd();
    }
    if (ring >= 0) {
        ShowWindow();
        Memo1->Clear();
        MemoAdd(Tekst(txt::mdDzwonek));
        SessionStep = 1;
        PlayWave(QStringLiteral("ring"));
        BitBtnNie->SetCaption(Tekst(txt::mdPrzerwij));
        BitBtnCall->Hide();
        TimerRestarted(Times.RingGap);
        if (PortRecord && PortRecord->AutoAnswer) {
            // 1..63 rings: 0 would answer at once, 64 or more never.
            const int n = std::clamp<int>(PortRecord->Rings, 1, 63);
            if (Find(QByteArray("\r\nRING\r\n").repeated(n)) >= 0) {
                StopTimeout();
                SendText("ATA\r");
                MemoAdd(Tekst(txt::mdOdebranie));
                SessionStep = 7;
                Answered = true;
                TimerRestarted(Times.ConnectWait);
                DropUnread();
            }
        } else {
            BitBtnQ->Show();
        }
        return;
    }
    const int s = SessionStep;
    if (s == 11 && Find("\r\nOK\r\n") >= 0) {
        if (SerialPort) SerialPort->Pause(Times.BeforeAta);
        SendText("ATA\r");
        MemoAdd(Tekst(txt::mdWybrano));
        SessionStep = 7;
        TimerRestarted(Times.DialConnect);
        DropUnread();
        return;
    }
    if (s == 7 && Find("\r\nERROR") >= 0) {
        SendText("ATDR\r");
        SessionStep = 7;
        TimerRestarted(Times.DialConnect);
        DropUnread();
        return;
    }
    if (s == 7 || s == 9 || s == 11 || s == 12) {
        // The call failed: as when no connection comes.
        for (const char *fail : {"BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"}) {
            if (Find(fail) >= 0) {
                StopTimeout();
                LogLine(QStringLiteral("RX ") + QLatin1String(fail));
                Ready(Tekst(txt::mdBrakSygnalow));
                return;
            }
        }
    }
    const int con = Find("CONNECT");
    if (con >= 0) {
        SuspensionTime = QDateTime();
        if (con > 0) {
            DropTo(con);
            LogLine(QStringLiteral("RX CONNECT"));
        }
        const int cr = Find("\r");
        if (cr > 0) {
            StopTimeout();
            MemoAdd(Tekst(txt::mdSygnalCentrali));
            const QByteArray text = TakeN(cr + 1).left(cr);
            MemoAdd(QStringLiteral("(") + QString::fromLatin1(text) + QStringLiteral(")"));
            if (RB_KV6bm->Checked()) {
                MemoAdd(Tekst(txt::mdZdejmijZworke));
                PlayWave(QStringLiteral("Ding"));
            }
            SessionStep = 2;
            DataReadDone = false;
            EndCommandSent = false;
            TimerRestarted(Times.ConnectWait);
            // A hello that came in the same batch is handled at once.
            if (Find(QByteArray(1, '\x01')) >= 0) HandlePanelHello();
            return;
        }
    }
    const int ok = Find(QByteArray("\x01OK", 3));
    if (ok >= 0 && Avail() - ok >= ModemReplyHeader) {
        DropTo(ok);
        QByteArray h = TakeN(ModemReplyHeader);
        if (!m_session.KeysOk()) return;
        ScrambleFrame(h, ModemReplyHeader - 1, 4);
        LogLine(HeaderDump(h));
        // A late copy of an end already answered (the line doubled it) ends nothing again.
        if (std::uint8_t(h[8]) == ModemCmd::End && EndCommandSent) m_session.EndedOrSuspended(false, false);
    }
}

// ---------------------------------------------------------------------------
// time-outs

void TFormModProc::ModemTimeout()
{
    LogLine(QStringLiteral("MODEM Time Out"));
    StopTimeout();
    if (ModemPhase == 1) {
        if (Tag == 0) {
            Tag = 1;
            InitModem();
        } else {
            MemoAdd(Tekst(txt::mdNieOdpowiada));
            if (PortRecord && H().ClosePort) H().ClosePort(*PortRecord);
            BitBtnNie->SetCaption(Tekst(txt::mdZamknij));
        }
        return;
    }
    switch (SessionStep) {
    case 1:
        DropUnread();
        Memo1->Clear();
        SessionStep = 6;
        BitBtnQ->Hide();
        BitBtnCall->Show();
        Panel1->SetEnabled(true);
        if (isVisible()) BitBtnTakClick();
        break;
    case 2:
        Ready(Tekst(txt::mdBrakZgloszenia));
        break;
    case 7:
    case 11:  // the modem never confirmed the dialling: no connection either
        Ready(Tekst(txt::mdBrakSygnalow));
        break;
    default:
        m_session.Timeout();  // the start awaits its answer
        break;
    }
}

// ---------------------------------------------------------------------------
// buttons

static bool DoubleCallEnabled()
{
    if (SessionOf(DeviceType) == TFamilySession::Kv5) return pv::iOpcjeT1.a != NoVarAddress && (PanelByte(pv::iOpcjeT1, 1) & 2) != 0;
    return pv::ee_swtch2.a != NoVarAddress && (PanelByte(pv::ee_swtch2) & 1) != 0;
}

void TFormModProc::BitBtnCallClick(TObject *)
{
    if (m_portLost) {
        Reopen();
        return;
    }
    if (!RB_zd->Checked()) {
        BitBtnQClick();
        return;
    }
    EndCommandSent = false;
    while (PanelPhone.isEmpty()) {
        PlayWave(QStringLiteral("Ding"));
        QString typed;
        if (!T10Dlg::InputQuery(Tekst(txt::mdNumerTitle), Tekst(txt::mdNumerPrompt), typed)) return;
        for (const QChar c : typed)
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('E') || c == QLatin1Char('F'))
                PanelPhone += c;
    }
    const int s = SessionStep;
    const bool tone = !PortRecord || PortRecord->ToneDialling;
    if (CommState == modem_ && ModemPhase == 2 && (s == 6 || s == 9 || s == 12)) {
        if (DoubleCallEnabled() && s != 12) {
            DropUnread();
            SessionStep = 9;
            StopTimeout();
            SendText(QByteArray(tone ? "ATM2DT" : "ATM2DP") + DialString(PanelPhone).toLatin1() + '\r');
            Memo1->Clear();
            MemoAdd(Tekst(txt::mdTelefonujeDo) + PanelPhone);
            const int rings = SessionOf(DeviceType) == TFamilySession::Kv5 ? PanelByte(pv::IleDzwonk) : PanelByte(pv::ee_ilrng);
            MemoAdd(Tekst(txt::mdPo) + QString::number(rings) + Tekst(txt::mdDzwonkachNacisnij));
        } else {
            DropUnread();
            SessionStep = 11;
            StopTimeout();
            const int speaker = PortRecord ? PortRecord->Speaker : 1;
            SendText("ATM" + QByteArray::number(speaker) + (tone ? "DT" : "DP") + DialString(PanelPhone).toLatin1() +
                     ";\r");
            Memo1->Clear();
            MemoAdd(Tekst(txt::mdLaczenieZ) + PanelPhone);
            Answered = false;
        }
        TimerRestarted(Times.DialOk);
        BitBtnCall->Hide();
        Panel1->SetEnabled(false);
        BitBtnNie->SetCaption(Tekst(txt::mdRozlacz));
        return;
    }
    const QString text = CommState == modem_ && ModemPhase == 2 ? StepText(s) : Tekst(txt::mdNieGotowy);
    T10Dlg::Message(text, T10Dlg::Warning, false);
}

void TFormModProc::FormKeyDown()
{
    if (SessionStep != 9) return;
    HangUp();
    Memo1->Clear();
    MemoAdd(Tekst(txt::mdRozlaczenie));
    Timer1->Tag = 8;
    MemoAdd(Tekst(txt::mdPauza) + QString::number(8) + Tekst(txt::mdSek));
    SessionStep = 10;
    BitBtnNie->SetCaption(Tekst(txt::mdZamknij));
}

void TFormModProc::BitBtnQClick(TObject *)
{
    DropUnread();
    StopTimeout();
    SessionStep = 7;
    Answered = true;
    SendText("ATA\r");
    if (RB_zd->Checked()) {
        MemoAdd(Tekst(txt::mdOdebranie));
    } else if (RB_loc->Checked()) {
        Memo1->Clear();
        MemoAdd(Tekst(txt::mdUruchomienie));
        MemoAdd(QStringLiteral(" "));
        MemoAdd(QStringLiteral(" "));
        MemoAdd(Tekst(txt::mdFunkcjaSerw) + (IsKv6(DeviceType) ? QStringLiteral(" 112") : QStringLiteral(" 77")));
    } else {
        Memo1->Clear();
        MemoAdd(Tekst(txt::mdUruchomienie));
        MemoAdd(QStringLiteral(" "));
        MemoAdd(Tekst(txt::mdZalaczZasilanie));
        MemoAdd(QStringLiteral(" "));
    }
    TimerRestarted(Times.LocalAnswer);
    BitBtnQ->Hide();
    BitBtnCall->Hide();
    Panel1->SetEnabled(false);
    BitBtnNie->SetCaption(Tekst(txt::mdRozlacz));
}

void TFormModProc::BitBtnNieClick(TObject *) { m_session.Disconnect(); }

void TFormModProc::BitBtnSuspClick(TObject *) { SendSuspend(); }

void TFormModProc::BitBtnTakClick(TObject *)
{
    if (QSystemTrayIcon::isSystemTrayAvailable() && ModemTrayIcon->isVisible()) {
        hide();
        m_inTray = true;
    } else {
        showMinimized();  // no tray: the window stays on the task bar
    }
}

void TFormModProc::Przywr1Click()
{
    ShowWindow();
    showNormal();
}

// ---------------------------------------------------------------------------
// showing and closing

void TFormModProc::FormShow()
{
    if (LocalLink) return;
    Timer1->SetInterval(Times.Tick);
    Timer1->SetEnabled(true);
    ModemTrayIcon->show();
    const bool panel = !IsKv10(DeviceType);
    Panel1->SetVisible(panel);
    SetSize(width(), (panel ? 202 : 177) - ToolCaptionHeight);  // the heights count the caption bar
    if (!panel) RB_zd->setChecked(true);
    Panel1->SetEnabled(BitBtnCall->Visible());
    if (FormModem && FormModem->isVisible()) {
        BitBtnTak->Hide();
        if (!m_inInit) InitModem();
    }
}

void TFormModProc::FormActivate()
{
    if (RB_zd->Checked()) RB_zdClick();
    else if (RB_loc->Checked()) RB_locClick();
    RB_KV6bm->SetEnabled(IsKv6(DeviceType));
    if (RB_KV6bm->isEnabled() && RB_KV6bm->Checked()) RB_KV6bmClick();
    Panel1->SetEnabled(BitBtnCall->Visible());
}

void TFormModProc::FormClose()
{
    if (LocalLink) return;
    m_portLost = false;
    EndCommandSent = false;
    ConnectionStart = QDateTime();
    DropUnread();
    if (PortRecord && H().ClosePort) H().ClosePort(*PortRecord);
    Tag = 0;
    SetCaption(Tekst(txt::mdInicjowanie));
    StopTimeout();
    ModemTrayIcon->hide();
    m_inTray = false;
    TimerKeepOnLine->SetEnabled(false);
    if (H().SetModemChecked) H().SetModemChecked(false);
    CommState = stop_;
    Timer1->SetEnabled(false);
}

void TFormModProc::RB_zdClick()
{
    if (!BitBtnCall->Visible()) return;
    Memo1->Clear();
    MemoAdd(QStringLiteral(" "));
    MemoAdd(Tekst(txt::mdInstrZdalnie));
}

void TFormModProc::RB_locClick()
{
    if (!BitBtnCall->Visible()) return;
    Memo1->Clear();
    for (const QString &l : {QStringLiteral(" "), QStringLiteral("1) ") + Tekst(txt::mdInstrPolaczModem),
                             QStringLiteral(" "), QStringLiteral("2) ") + Tekst(txt::mdInstrTrybSerw),
                             QStringLiteral(" "), QStringLiteral("3) ") + Tekst(txt::mdInstrNacisnij)})
        MemoAdd(l);
}

void TFormModProc::RB_KV6bmClick()
{
    if (!BitBtnCall->Visible()) return;
    Memo1->Clear();
    MemoAdd(QStringLiteral("1) ") + Tekst(txt::mdInstrWylacz));
    MemoAdd(QStringLiteral("2) ") + Tekst(txt::mdInstrAkumulator));
    MemoAdd(QStringLiteral("3) ") + Tekst(txt::mdInstrZworka));
    MemoAdd(QStringLiteral("4) ") + Tekst(txt::mdInstrPolaczModem));
    MemoAdd(QStringLiteral("5) ") + Tekst(txt::mdInstrNacisnij));
}

static QString Hms(qint64 secs)
{
    if (secs < 0) secs = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600)
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

void TFormModProc::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (ConnectionStart.isValid() && Caption().contains(Tekst(txt::mdPolaczenie)))
        SetCaption(Tekst(txt::mdPolaczenie) + QStringLiteral(": ") + Hms(ConnectionStart.secsTo(now)));
    if (SuspensionTime.isValid()) {
        const qint64 left = 4 * 3600 - SuspensionTime.secsTo(now);
        if (left < 0) {
            SuspensionTime = QDateTime();
        } else if (RB_zd->Checked() && CommState == modem_ && ModemPhase == 2 && SessionStep == 6) {
            const QString line = Tekst(txt::mdZawieszono) + QStringLiteral("  ") + Tekst(txt::mdCzas) +
                                 QStringLiteral(": ") + Hms(left);
            TStrings &l = Memo1->Lines();
            if (l.Count() > 0 && l[l.Count() - 1].contains(Tekst(txt::mdZawieszono))) l.Put(l.Count() - 1, line);
            else l.Add(line);
        }
    }
    if (SessionStep == 10) {
        if (Timer1->Tag < 1) {
            SessionStep = 12;
            BitBtnCallClick();
        } else {
            TStrings &l = Memo1->Lines();
            const QString line = Tekst(txt::mdPauza) + QString::number(Timer1->Tag) + Tekst(txt::mdSek);
            if (l.Count() > 0) l.Put(l.Count() - 1, line);
            else l.Add(line);
            --Timer1->Tag;
        }
    }
    if (ModemTrayIcon->toolTip() != Caption()) ModemTrayIcon->setToolTip(Caption());
}

// ---------------------------------------------------------------------------
void TFormModProc::PortLost(const QString &device)
{
    // Over the local link the session's port is the RS-232 one: the session ends, nothing waits.
    const bool local = LocalLink && (ModemPhase == 3 || InModemStates(CommState));
    if (!local && (LocalLink || !Showing() || !PortRecord || PortRecord->Name().compare(device, Qt::CaseInsensitive) != 0))
        return;
    const bool transfer = CommState == modem_odczyt_ || CommState == modem_zapis_;
    StopTimeout();
    Call(H().CloseOnlineWindows);
    if (transfer) Call(H().TransferLost);
    if (local) {
        m_session.ForgetSession();
        DropUnread();
        BitBtnSusp->Hide();
        ModemPhase = 2;
        SessionStep = 6;
        LocalLink = false;
        CommState = stop_;
        if (transfer) Call(H().PanelChanged);
        return;
    }
    m_portLost = true;
    m_session.ForgetSession();
    Answered = false;
    ConnectionStart = QDateTime();
    TimerKeepOnLine->SetEnabled(false);
    DropUnread();
    MemoAdd(Tekst(txt::mdModemOdlaczony));
    SetCaption(Tekst(txt::mdOdlaczony));
    BitBtnNie->SetCaption(Tekst(txt::mdZamknij));
    BitBtnNie->Show();
    BitBtnSusp->Hide();
    BitBtnQ->Hide();
    BitBtnOK->Hide();
    BitBtnCall->Show();
    Panel1->SetEnabled(true);
    Tag = 0;
    SessionStep = 6;
    ModemPhase = 2;
    CommState = stop_;
    if (H().SetModemChecked) H().SetModemChecked(false);
    if (transfer) Call(H().PanelChanged);
}

// "Połącz" after the port was lost: the port is opened again and the modem
// initialised, or the opening's own message says why it cannot be.
void TFormModProc::Reopen()
{
    if (!PortRecord || !H().OpenPort || !H().OpenPort(*PortRecord, true)) return;
    m_portLost = false;
    CommState = modem_;
    Tag = 0;
    if (H().SetModemChecked) H().SetModemChecked(true);
    InitModem();
}

