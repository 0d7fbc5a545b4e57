/*
 * Shows the modem session on screen and works out how many bytes of an awaited answer are still to
 * come. Clicks, keys and timer ticks go straight to m_session, which holds the state of the call
 * and drives the widgets back through the View callbacks that the constructor fills in. The free
 * functions at the top read the shared CommState and ModemPhase and the current session's Step to
 * tell modem text from panel bytes. The callbacks must be in place before the session's routes are
 * registered, because a routed answer may write to the memo or show the window at once.
 */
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
// Gives 0 when no session exists, so callers that care about the difference test Current() first.
int CurrentStep()
{
    const TModemSession *s = TModemSession::Current();
    return s ? s->Step : 0;
}
}  // namespace

// True while the modem's bytes are text: phase 3 is the panel session, and step 2 of phase 2
// follows CONNECT, when the line already carries the panel's bytes. Step counts only in phase 2,
// so a value left over during initialisation does not matter.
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
    // Keeps the largest remainder over all lines and texts, so the caller waits long enough for
    // the longest candidate. "NO" alone may become "NO DIALTONE": 11 - 2 letters plus 2 line-end
    // bytes gives 11.
    int rest = -1;
    int i = 0;
    const int n = int(arrived.size());
    while (i < n) {
        int end = i;
        while (end < n && arrived[end] != '\r' && arrived[end] != '\n') ++end;
        int ends = 0;  // the line-end bytes after it (CR LF)
        while (end + ends < n && ends < 2 && (arrived[end + ends] == '\r' || arrived[end + ends] == '\n')) ++ends;
        const QByteArray l = arrived.mid(i, end - i).trimmed();
        // ends is 0 only when the line runs to the end of the buffer; the next start then lies
        // past it and the loop finishes.
        i = end + std::max(ends, 1);
        // An echoed command begins with AT; no text of the modem does.
        if (l.isEmpty() || l.startsWith("AT")) continue;
        for (const QByteArray &t : texts) {
            int whole = -1;
            // The line is either the start of a text or a text with more after it. CONNECT may be
            // followed by a report of unknown length, so it is given the full 40: "CONNECT 9600"
            // without its line end leaves 40 - 12 + 2 = 30.
            if (t.startsWith(l)) whole = t == "CONNECT" ? LongestConnectLine : int(t.size());
            else if (l.startsWith(t)) whole = t == "CONNECT" ? std::max(LongestConnectLine, int(l.size())) : int(l.size());
            // The 2 stands for CR LF, less what has arrived of it: "OK" leaves 2, "OK\r" leaves 1
            // and "OK\r\n" leaves 0.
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
        // May be shorter than two bytes at the end of the buffer. An empty piece matches every
        // header, so a lone 0x01 in last place counts as a hello begun with 12 of its 13 bytes to
        // come; "\x01c5" leaves 10.
        const QByteArray letters = arrived.mid(at + 1, 2);
        for (const char *h : heads)
            if (QByteArray(h).startsWith(letters)) return std::max(0, HelloSize - int(arrived.size() - at));
    }
    return -1;
}
}  // namespace

// The very case that ModemCommandMode() excludes, so the two are never true together; a change to
// one condition needs the same change in the other. The session's carrier watch uses it too.
bool ModemHelloWait()
{
    return CommState == modem_ && ModemPhase == 2 && TModemSession::Current() && CurrentStep() == 2;
}

// Picks the kind of answer by mode: a hello after CONNECT, otherwise the texts the current step
// takes. Gives -1 when there is no session, when the step takes no text (as in the pause between
// two calls), or when nothing that arrived begins an answer.
int ModemAnswerRest(const QByteArray &arrived)
{
    if (ModemHelloWait()) return HelloRest(arrived);
    const TModemSession *s = TModemSession::Current();
    if (!s) return -1;
    const QList<QByteArray> texts = s->TextsTaken();
    return texts.isEmpty() ? -1 : TextRest(arrived, texts);
}

namespace {
constexpr int ToolCaptionHeight = 26;  // a tool window's caption bar and frame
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
    // Times refers to the session's own times; m_session is declared before it and so is already
    // built here. The timer stays off until FormShow() starts it.
    Timer1 = new TTimer(this, Times.Tick);
    Timer1->SetPrecise(true);  // counts the pause before a redial
    Timer1->SetEnabled(false);
    // A tick does nothing unless CommState is modem_ready_. The session switches the interval
    // between KeepAliveIdle, after a panel reply, and KeepAliveRepeat, once a keep-alive is due.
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

    // Answer and Suspend share one place, as do Call and OK below, so only one button of each pair
    // can be used at a time.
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
    // Each of these handlers clears the memo before filling it, so running twice for one click
    // leaves the same text.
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
    v.MemoLast = [this] {
        TStrings &l = Memo1->Lines();
        return l.Count() > 0 ? l[l.Count() - 1] : QString();
    };
    // Lets the redial countdown and the suspension clock rewrite their line in place instead of
    // adding one per tick.
    v.MemoReplaceLast = [this](const QString &line) {
        TStrings &l = Memo1->Lines();
        if (l.Count() > 0) l.Put(l.Count() - 1, line);
        else l.Add(line);
    };
    v.SetCaption = [this](const QString &t) { SetCaption(t); };
    v.Caption = [this] { return Caption(); };
    v.SetModemLine = [this](const QString &t) { StaticText1->SetCaption(t); };
    v.SetCloseText = [this](const QString &t) { BitBtnNie->SetCaption(t); };
    v.ShowButton = [this](TModemSessionView::TButton b, bool shown) {
        // Indexed by the TButton value: the order here must follow the enum, and a new enum value
        // needs an entry.
        TBitBtn *const buttons[] = {BitBtnCall, BitBtnQ, BitBtnSusp, BitBtnOK, BitBtnTak, BitBtnNie};
        TBitBtn *btn = buttons[b];
        if (shown) btn->Show();
        else btn->Hide();
    };
    v.SetChoiceEnabled = [this](bool on) { Panel1->SetEnabled(on); };
    v.Show = [this] { ShowWindow(); };
    v.Visible = [this] { return isVisible(); };
    // Counts the tray as showing, so the loss of the port is still handled while the window is
    // hidden there.
    v.Showing = [this] { return Showing(); };
    v.Minimise = [this] { BitBtnTakClick(); };
    v.Remote = [this] { return RB_zd->Checked(); };
    v.Local = [this] { return RB_loc->Checked(); };
    v.Kv6Bare = [this] { return RB_KV6bm->Checked(); };
    v.Close = [this] { Close(); };
    v.SettingsShown = [] { return FormModem && FormModem->isVisible(); };
    v.KeepAliveRunning = [this](bool on) { TimerKeepOnLine->SetEnabled(on); };
    v.KeepAliveInterval = [this](int ms) { TimerKeepOnLine->SetInterval(ms); };
    // Returns a position that the session looks up in DataFileIndex, or -1 when there is no list
    // window, no matching file or the user cancels. exec() runs an event loop, so more bytes may
    // arrive meanwhile; the session ignores a hello until the choice is made.
    v.ChooseDataFile = [](int type, const QString &id) {
        if (!FormIdList || FormIdList->ListMatchingFiles(type, id) <= 0) return -1;
        if (FormIdList->exec() != QDialog::Accepted) return -1;
        return FormIdList->SelectedIndexPosition();
    };
    FormCreate();
    // Does nothing while SerialPort is null, in which case RegisterRoutes() has to be called again
    // once the port object exists.
    m_session.RegisterRoutes();
}

// The position is saved while the window still exists. m_session goes after this body and then
// takes its routes and carrier hooks off the link.
TFormModProc::~TFormModProc()
{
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
    // An invalid time means no connection or suspension to show, so Tick() leaves the caption and
    // the memo alone.
    ConnectionStart = QDateTime();
    SuspensionTime = QDateTime();
}

// ---------------------------------------------------------------------------
// helpers

void TFormModProc::MemoAdd(const QString &line) { Memo1->Lines().Add(line); }

void TFormModProc::ShowWindow()
{
    m_inTray = false;
    Show();
    raise();
}

// Runs for every show, including the return from the tray, so FormShow() must bear being repeated.
void TFormModProc::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    FormShow();
}


// ---------------------------------------------------------------------------
// buttons

void TFormModProc::BitBtnCallClick(TObject *) { m_session.Dial(); }

// Any key ends the first call of a double call; in every step but 9 the session ignores it.
void TFormModProc::FormKeyDown() { m_session.PauseBetweenCalls(); }

void TFormModProc::BitBtnQClick(TObject *) { m_session.Answer(); }

// What it does depends on the state: it ends a running session, drops a call or a ring, or closes
// the window when the modem is idle.
void TFormModProc::BitBtnNieClick(TObject *) { m_session.Disconnect(); }

void TFormModProc::BitBtnSuspClick(TObject *) { SendSuspend(); }

// Hiding is not closing: Timer1 and the session run on, so a redial pause or a connection clock
// continues in the tray.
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
    // A session over the local link uses no modem window, so neither the timer nor the tray icon
    // is started; closing skips its clean-up in the same case.
    if (LocalLink) return;
    Timer1->SetInterval(Times.Tick);
    Timer1->SetEnabled(true);
    ModemTrayIcon->show();
    const bool panel = !IsKv10(DeviceType);
    Panel1->SetVisible(panel);
    SetSize(width(), (panel ? 202 : 177) - ToolCaptionHeight);  // the heights count the caption bar
    // The choice is hidden for a KV-10, and a "local" left checked would make Dial() answer with
    // ATA instead of dialling.
    if (!panel) RB_zd->setChecked(true);
    // The kind of call may change only while the Call button is there to start one.
    Panel1->SetEnabled(BitBtnCall->Visible());
    m_session.WindowShown();
}

// Rewrites the instructions for the checked choice; during a call the handlers return at once, so
// its progress lines survive a change of focus.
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
    // False over a local link, where nothing may be undone. Otherwise the session has by now
    // closed the port and set CommState to stop_.
    if (!m_session.WindowClosed()) return;
    ModemTrayIcon->hide();
    m_inTray = false;
    Timer1->SetEnabled(false);
}

void TFormModProc::RB_zdClick()
{
    // With the Call button hidden the memo holds the progress of an initialisation or a call,
    // which must not be cleared.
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

// Each tick also counts the redial pause down: from PauseLeft = 8, eight ticks show 8 to 1 and the
// ninth dials. The tooltip comes after Tick(), which may have changed the caption, and is set only
// when it differs.
void TFormModProc::Timer1Timer()
{
    m_session.Tick();
    if (ModemTrayIcon->toolTip() != Caption()) ModemTrayIcon->setToolTip(Caption());
}
