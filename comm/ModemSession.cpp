#include "comm/ModemSession.h"
#include <cstring>
#include <QDir>
#include <QSet>
#include "comm/Kv5Exchange.h"
#include "comm/LineWatch.h"
#include "comm/ModemLink.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitOLModem.h"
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
#include "platform/T10Settings.h"
#include "platform/T10Dlg.h"

TModemHost &ModemHost()
{
    static TModemHost h;
    return h;
}

namespace modemrx {
void Call(const std::function<void()> &f)
{
    if (f) f();
}
void StopTimeout() { Call(ModemHost().StopTimeout); }
void StartTimeout() { Call(ModemHost().StartTimeout); }
void TimerRestarted(int ms)
{
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(ms);
    Call(ModemHost().RestartTimeout);
}
void TimerInterval(int ms)
{
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(ms);
}
void DropUnread()
{
    if (SerialPort) SerialPort->DropAll();
}
int Avail() { return SerialPort ? SerialPort->Available() : 0; }
void DropLineEnd()
{
    if (!SerialPort || Avail() == 0) return;
    const std::uint8_t first = SerialPort->PeekByte(1);
    if (first != '\r' && first != '\n') return;
    const std::uint8_t pair = first == '\r' ? '\n' : '\r';
    SerialPort->SetTail(SerialPort->Tail() + (Avail() >= 2 && SerialPort->PeekByte(2) == pair ? 2 : 1));
}
int Find(const QByteArray &p) { return SerialPort ? SerialPort->FindPatternOffset(p) : -1; }
void SendText(const QByteArray &t)
{
    if (SerialPort) SerialPort->Send(t);
}
void DropTo(int offset)
{
    if (SerialPort && offset > 0) SerialPort->SetTail(SerialPort->Tail() + offset);
}
QByteArray PeekN(int n)
{
    QByteArray b(n, '\0');
    if (!SerialPort || !SerialPort->PeekBytes(reinterpret_cast<std::uint8_t *>(b.data()), n)) return QByteArray();
    return b;
}
QByteArray TakeN(int n)
{
    QByteArray b = PeekN(n);
    if (!b.isEmpty()) DropTo(n);
    return b;
}
void HangUp()
{
    if (SerialPort) SerialPort->HangUp();
}
QString HeaderDump(const QByteArray &h) { return MaskedHexCharDump(h, 5, 8); }
}  // namespace modemrx

using namespace modemrx;

namespace {
TModemSession *s_current = nullptr;
}

TModemSession::TModemSession() { s_current = this; }

TModemSession::~TModemSession()
{
    if (s_current != this) return;
    s_current = nullptr;
    if (SerialPort)
        for (TLinkRoute r : {TLinkRoute::SessionReply, TLinkRoute::Kv5Reply, TLinkRoute::PanelHello, TLinkRoute::ModemInit,
                             TLinkRoute::ModemText})
            SerialPort->ClearRoute(r);
    CarrierWatch().Active = nullptr;
    CarrierWatch().Lost = nullptr;
    CarrierWatch().ModemActive = nullptr;
    CarrierWatch().ModemOff = nullptr;
}

TModemSession *TModemSession::Current() { return s_current; }

void TModemSession::RegisterRoutes()
{
    if (!SerialPort) return;
    TLinkRouteHandler init;
    init.Active = [this] { return InitStep > 0; };
    init.Run = [this](const QByteArray &) { InitModem(); };
    SerialPort->SetRoute(TLinkRoute::ModemInit, init);
    TLinkRouteHandler text;
    text.Run = [this](const QByteArray &) { HandleModemText(); };
    SerialPort->SetRoute(TLinkRoute::ModemText, text);
    TLinkRouteHandler session;
    session.Run = [this](const QByteArray &) { HandleSessionReply(); };
    SerialPort->SetRoute(TLinkRoute::SessionReply, session);
    TLinkRouteHandler kv5;
    kv5.Run = [this](const QByteArray &) { HandleKv5Reply(); };
    SerialPort->SetRoute(TLinkRoute::Kv5Reply, kv5);
    TLinkRouteHandler hello;
    hello.Run = [this](const QByteArray &) {
        Step = 2;
        HandlePanelHello();
    };
    SerialPort->SetRoute(TLinkRoute::PanelHello, hello);
    // Every step after CONNECT: the wait for the hello, the session and its transfers.
    CarrierWatch().Active = [] { return !LocalLink && (InModemStates(CommState) || ModemPhase == 3 || ModemHelloWait()); };
    CarrierWatch().Lost = [this] { CarrierLost(); };
    // Dialling, and the wait for CONNECT after ATA: the modem switched off ends them too.
    CarrierWatch().ModemActive = [this] {
        const int st = Step;
        return !LocalLink && CommState == modem_ && ModemPhase == 2 && (st == 7 || st == 9 || st == 11 || st == 12);
    };
    CarrierWatch().ModemOff = [this] {
        StopTimeout();
        Ready(Tekst(txt::mdNieOdpowiada));
    };
}

void TModemSession::MemoAdd(const QString &line) const
{
    if (View.MemoAdd) View.MemoAdd(line);
}

void TModemSession::Show(TModemSessionView::TButton b, bool shown) const
{
    if (View.ShowButton) View.ShowButton(b, shown);
}

void TModemSession::ShowWindow() const { Call(View.Show); }

void TModemSession::Say(const std::function<void(const QString &)> &f, const QString &text)
{
    if (f) f(text);
}

void TModemSession::ChoiceEnabled(bool on) const
{
    if (View.SetChoiceEnabled) View.SetChoiceEnabled(on);
}

bool TModemSession::Remote() const { return !View.Remote || View.Remote(); }

void TModemSession::MemoClear() const { Call(View.MemoClear); }

void TModemSession::MemoReplaceLast(const QString &line) const
{
    if (View.MemoReplaceLast) View.MemoReplaceLast(line);
    else MemoAdd(line);
}

namespace {
std::uint8_t ImageByte(const Dl_Dt &v, int i = 0)
{
    return v.a != NoVarAddress && v.a + i < 1024 ? PanelImage[v.a + i] : 0;
}
// Bytes of the computer password: n from the image variable or from hex digits.
QByteArray Password(const Dl_Dt &v, int n, const QString &hex)
{
    QByteArray p(n, '\0');
    for (int i = 0; i < n; ++i)
        p[i] = hex.isEmpty() ? char(ImageByte(v, i)) : char(HexToInt(hex.mid(2 * i, 2)));
    return p;
}
// ---- the KV-5 hello: which table decodes it ----------------------------------------

// The hello with bytes 4..11 descrambled under table v; Kv5Version is left at v.
QByteArray Kv5HelloUnder(const QByteArray &raw, int v)
{
    Kv5Version = std::uint8_t(v);
    QByteArray h = raw;
    ScrambleFrameKv5(h, 11, 3);
    return h;
}

QString Kv5HelloId(const QByteArray &h)
{
    QString id;
    for (int i = 4; i <= 11; ++i) id += IntToHexEven(std::uint8_t(h[i]));
    return id;
}

// The KV-5 identifiers of panels known here: the loaded data's and the data-file index's.
QSet<QString> Kv5KnownIds()
{
    QSet<QString> ids;
    if (SessionOf(DeviceType) == TFamilySession::Kv5 && pv::HasCent.a != NoVarAddress && pv::HasCent.a + 8 <= 1024) {
        QString id;
        for (int i = 0; i < 8; ++i) id += IntToHexEven(PanelImage[pv::HasCent.a + i]);
        ids.insert(id.toUpper());
    }
    WaitDataFileIndex();
    const QString type = IntToHexEven(80u);
    for (const QString &line : DataFileIndex)
        if (line.size() >= 35 && line.left(2).compare(type, Qt::CaseInsensitive) == 0) ids.insert(line.mid(2, 16).toUpper());
    return ids;
}

// 0x01 and a KV-5 hello header ("c5", "a5", "b5") with one of its two letters changed.
bool Kv5HeaderOneOff(const QByteArray &h)
{
    if (h.size() < 3 || h[0] != '\x01') return false;
    const bool first = h[1] == 'c' || h[1] == 'a' || h[1] == 'b', second = h[2] == '5';
    return first != second;
}

// The first table under which the hello's check holds and, when known is given, that
// names a panel known here; -1 when none.
int Kv5HelloTable(const QByteArray &raw, const QSet<QString> *known)
{
    for (int v = 0; v <= 11; ++v) {
        const QByteArray h = Kv5HelloUnder(raw, v);
        if (XorCheck(h, 1, 12) == 0 && (!known || known->contains(Kv5HelloId(h).toUpper()))) return v;
    }
    return -1;
}

// A hello that is a known panel's with one byte changed on the line: the random
// byte (the keystream moved), or one of the bytes after it (the check then misses
// by that byte's change).
bool Kv5HelloDamaged(const QByteArray &raw, const QSet<QString> &known)
{
    if (known.isEmpty()) return false;
    for (int v = 0; v <= 11; ++v) {
        const QByteArray h = Kv5HelloUnder(raw, v);
        const std::uint8_t miss = XorCheck(h, 1, 12);
        if (known.contains(Kv5HelloId(h).toUpper())) return true;  // a letter or the check byte
        for (int k = 4; k <= 11; ++k) {
            QByteArray fixed = h;
            fixed[k] = char(std::uint8_t(fixed[k]) ^ miss);
            if (known.contains(Kv5HelloId(fixed).toUpper())) return true;
        }
        for (int r = 0; r < 256; ++r) {
            if (r == std::uint8_t(raw[3])) continue;
            QByteArray moved = raw;
            moved[3] = char(r);
            const QByteArray m = Kv5HelloUnder(moved, v);
            if (XorCheck(m, 1, 12) == 0 && known.contains(Kv5HelloId(m).toUpper())) return true;
        }
    }
    return false;
}
}  // namespace

QString TModemSession::StepText(int step)
{
    static const int ids[13] = {txt::mdStep0, txt::mdStep1, txt::mdStep2, txt::mdStep3, txt::mdStep4,
                                txt::mdStep5, txt::mdStep6, txt::mdStep7, txt::mdStep8, txt::mdStep9,
                                txt::mdStep10, 0, txt::mdStep12};
    if (step >= 0 && step <= 12 && ids[step]) return Tekst(ids[step]);
    return Tekst(txt::mdStepErr) + QString::number(step);
}

bool TModemSession::s_kv5TableUnsure = false;

QString TModemSession::VersionText(int type)
{
    const QString hex = IntToHexEven(static_cast<std::uint32_t>(type & 0xFF));
    if (type < 16) return QStringLiteral("KV10v") + hex.right(1);
    if (IsKv5(type)) {
        if (s_kv5TableUnsure) return QStringLiteral("KV5");
        const QString l = Kv5TableLabel(Kv5Version);
        return QStringLiteral("KV5v") + (l.size() == 3 ? l.left(1) + QLatin1Char('.') + l.mid(1) : QString());
    }
    if (IsKv6(type)) return QStringLiteral("KV6v") + hex.right(1);
    return hex;
}

QString TModemSession::ModemLine() const
{
    if (!PortRecord) return Tekst(txt::mdModemLabel);
    return Tekst(txt::mdModemNa) + TPortRecord::FieldText(PortRecord->ModemName, 30) + Tekst(txt::mdNa) +
           PortRecord->Name();
}

void TModemSession::ResetKeepAlive()
{
    KeepAliveCount = 0;
    if (View.KeepAliveInterval) View.KeepAliveInterval(Times.KeepAliveIdle);
}

// Hang-up after a failed or ended call: the modem is ready for the next one.
void TModemSession::Ready(const QString &memoLine)
{
    DropUnread();
    if (!memoLine.isEmpty()) MemoAdd(memoLine);
    HangUp();
    MemoAdd(Tekst(txt::mdRozlaczono));
    Say(View.SetCaption, Tekst(txt::mdGotowy));
    Say(View.SetCloseText, Tekst(txt::mdZamknij));
    Step = 6;
    CommState = modem_;
    ModemPhase = 2;
    Show(TModemSessionView::Call, true);
    ChoiceEnabled(true);
}

// ---------------------------------------------------------------------------
// the panel session

namespace {
enum : int { SesFormStart = 0, SesFormOk = 1, SesFormRefusal = 2, SesFormBlock = 3 };

// A session command: repeatable (the panel takes a start, an end or a suspension twice
// as once). Its answer confirms the command; "ST" answers only the start. A late
// answer of anything else (a read's with its data) is dropped whole.
TExchange SessionExchange(const char *name, std::uint8_t cmd, const QByteArray &frame)
{
    TExchange x;
    x.Name = QStringLiteral("SESJA ") + QLatin1String(name);
    x.Request = frame;
    x.LogText = x.Name;  // the frame carries the computer password
    x.Forms = {modemxfer::HeaderReplyForm("ST"), modemxfer::HeaderReplyForm("OK"), modemxfer::ModemRefusalForm(), modemxfer::BlockReplyForm()};
    x.InnerAnswerMustBeWhole = true;
    x.Confirms = [cmd](int form, const QByteArray &f) {
        if (form == SesFormBlock || (form == SesFormStart && cmd != ModemCmd::Start)) return false;
        return std::uint8_t(modemxfer::ClearHeader(f)[8]) == cmd;
    };
    return x;
}

// The name a late answer is logged with: its command.
QString ReplyName(const QByteArray &frame)
{
    const std::uint8_t cmd = std::uint8_t(modemxfer::ClearHeader(frame)[8]);
    if (cmd == ModemCmd::KeepAlive) return QStringLiteral("AA");
    return QString(QChar(cmd));
}
bool KnownCommand(const QByteArray &frame)
{
    const std::uint8_t c = std::uint8_t(modemxfer::ClearHeader(frame)[8]);
    for (const std::uint8_t k : {ModemCmd::Start, ModemCmd::KeepAlive, ModemCmd::End, ModemCmd::Suspend, ModemCmd::Read,
                                 ModemCmd::Write1, ModemCmd::Write2, ModemCmd::Finish, std::uint8_t('Y'), std::uint8_t('i'),
                                 std::uint8_t(150)})
        if (c == k) return true;
    return false;
}
}  // namespace

void TModemSession::SendSessionCommand(const char *name, std::uint8_t cmd, const QByteArray &pwd)
{
    const QByteArray f = BuildModemFrame(cmd, '*', '*', reinterpret_cast<const std::uint8_t *>(pwd.constData()));
    if (SerialPort) m_link.Send(SessionExchange(name, cmd, f));
}

bool TModemSession::KeysOk() const
{
    if (LinkKeysAvailable()) return true;
    LogLine(QStringLiteral("Link keys missing: session refused"));
    return false;
}

// Ends the connection attempt with a deferred error (hang-up, or stop_ over a local link).
void TModemSession::Refuse(const QString &message, bool ding)
{
    if (CommState == start_rs_kv6_) {
        Call(ModemHost().CloseLocalWait);  // the wait for the service port ends with the refusal
        CommState = stop_;
    } else {
        CommState = modem_;
        Disconnect();
    }
    if (ding) PlayWave(QStringLiteral("Ding"));
    ErrorMessage = message;
    Call(ModemHost().ShowDeferredMessage);
}

void TModemSession::HandlePanelHello()
{
    if (m_inHello) return;  // the chooser is open: the hello is being answered
    struct TGuard {
        bool &f;
        ~TGuard() { f = false; }
    } guard{m_inHello};
    m_inHello = true;

    LogLine(QStringLiteral("RXMODEM - Wait For HI"));
    LogLine(HexCharDump(PeekN(Avail())));  // as received: the identifier travels scrambled
    PanelConnected = false;
    while (Avail() >= 2 && !(SerialPort->PeekByte(1) == 1 && SerialPort->PeekByte(2) != 1)) DropTo(1);
    if (Avail() < HelloSize) return;

    static const char *const headers[5] = {"\x01" "c5", "\x01" "a5", "\x01" "b5", "\x01" "HI", "\x01" "hi"};
    int which = -1, at = -1;
    for (int i = 0; i < 5; ++i) {
        const int off = Find(QByteArray(headers[i], 3));
        if (off >= 0 && (at < 0 || off < at)) {  // of two headers, the first wins
            at = off;
            which = i;
        }
    }
    if (which < 0) {
        // A KV-5 hello with one header letter changed on the line ("c5" as "C5", "c4"): one
        // that no table decodes is a damaged hello, not bytes to pass over.
        const QByteArray begun = PeekN(HelloSize);
        if (Kv5HeaderOneOff(begun) && LinkKeysAvailable() && Kv5HelloTable(begun, nullptr) < 0) {
            TakeN(HelloSize);
            LogLine(MaskedHexCharDump(begun, 4, 12));
            Kv5Version = 11;  // the last table tried
            MemoAdd(Tekst(txt::mdKv5BlednyNaglowek) + Tekst(txt::mdBlednyNaglowek));
            Refuse(Tekst(txt::mdKv5Uszkodzone), false);
            return;
        }
        DropTo(2);
        return;
    }
    DropTo(at);
    if (Avail() < HelloSize) return;
    QByteArray h = TakeN(HelloSize);
    if (!LinkKeysAvailable()) {
        Refuse(Tekst(txt::mdBrakKluczy).arg(QDir::toNativeSeparators(LinkKeysPath())), true);
        return;
    }
    const bool kv5 = which <= 2;
    // The dump never shows the identifier: bytes 4..11 of a KV-5 hello, 5..7 of the others.
    LogLine(kv5 ? MaskedHexCharDump(h, 4, 12) : MaskedHexCharDump(h, 5, 8));

    int type = 0;
    QString id;
    int idLen = 0;
    const Dl_Dt *idVar = nullptr;
    if (kv5) {
        const QByteArray raw = h;
        // A table can pass the check by chance: a passing table that names a panel known
        // here is the panel's; else a known panel's hello changed on the line is damaged
        // (it may pass another table too); else the first passing table is the panel's.
        const QSet<QString> known = Kv5KnownIds();
        s_kv5TableUnsure = false;
        int table = Kv5HelloTable(raw, &known);
        if (table < 0 && Kv5HelloDamaged(raw, known)) {
            Kv5Version = 11;
            MemoAdd(Tekst(txt::mdKv5BlednyNaglowek) + Tekst(txt::mdBlednyNaglowek));
            // Over a modem the call is hung up; the wait for the service port just ends.
            Refuse(Tekst(txt::mdKv5Uszkodzone), false);
            return;
        }
        if (table < 0) {
            table = Kv5HelloTable(raw, nullptr);
            // Passed by more than one table: the version is not known, and is not named.
            int passing = 0;
            for (int v = 0; v <= 11; ++v) passing += XorCheck(Kv5HelloUnder(raw, v), 1, 12) == 0;
            s_kv5TableUnsure = passing > 1;
        }
        if (table < 0) {
            Kv5Version = 11;  // the last table tried
            MemoAdd(Tekst(txt::mdKv5BlednyNaglowek) + Tekst(txt::mdBlednyNaglowek));
            const QString l = Kv5TableLabel(11);
            QString m = Tekst(txt::mdOdebranoZgloszenie) + Tekst(txt::mdNowszejNiz) + QStringLiteral(" KV5V") +
                        l.left(1) + QLatin1Char('.') + l.mid(1) + QStringLiteral(".\r") + Tekst(txt::mdNieObsluguje) +
                        QLatin1Char('\r') + Tekst(txt::mdNiemozliwa);
            const QString url = TRegistry(RegistryKey).ReadString(QStringLiteral("NewVersionsUrl"));
            if (!url.isEmpty()) m += QLatin1Char('\r') + Tekst(txt::mdNajnowsze) + QStringLiteral("  ") + url;
            Refuse(m, false);
            return;
        }
        h = Kv5HelloUnder(raw, table);
        StopTimeout();
        for (int i = 4; i <= 11; ++i) id += IntToHexEven(std::uint8_t(h[i]));
        idLen = 8;
        type = 80;
        idVar = &pv::HasCent;
        if (which == 1 || which == 2) {
            Refuse(which == 1 ? Tekst(txt::mdKv5Czuwa) : Tekst(txt::mdKv5Trzykrotnie) + Tekst(txt::mdKv5Trzykrotnie2),
                   false);
            return;
        }
    } else if (which == 3) {
        ScrambleFrame(h, 12, 4);
        QByteArray shown = h;
        LogLine(MaskedHexCharDump(shown, 5, 8));
        if (h[11] == h[4]) {
            StopTimeout();
            for (int i = 5; i <= 7; ++i) id += IntToHexEven(std::uint8_t(h[i]));
            idLen = 3;
            type = std::uint8_t(h[3]);
            idVar = &pv::has_cent;
        } else {
            MemoAdd(Tekst(txt::mdKv6BlednyNaglowek) + Tekst(txt::mdBlednyNaglowek));
        }
    } else {
        Refuse(Tekst(txt::mdOdebranoZgloszenie) + Tekst(txt::mdKv64) + Tekst(txt::mdUzyjTovra64), false);
        return;
    }
    if (type == 0) {
        LogLine(QStringLiteral("Niepoprawny nagłowek (CRC lub klucz)"));
        return;
    }
    if (!IsDataModel(type)) {
        Refuse(Tekst(txt::mdOdebranoZgloszenie) + QLatin1Char('\r') + Tekst(txt::mdWWersji) + VersionText(type) +
                   QLatin1Char('\r') + Tekst(txt::mdNieObsluguje) + QLatin1Char('\r') + Tekst(txt::mdNiemozliwa),
               true);
        return;
    }
    const int stateWas = CommState;
    if (stateWas == start_rs_kv6_ && IsLaterVersionOf(type, DeviceType)) DeviceType = TDeviceType(type);
    bool idMatch = idVar->a != NoVarAddress && idVar->a + idLen <= 1024;
    for (int i = 0; idMatch && i < idLen; ++i)
        if (HexToInt(id.mid(2 * i, 2)) != PanelImage[idVar->a + i]) idMatch = false;
    bool match = DeviceType == type && idMatch;
    SessionComputerPassword.clear();
    if (IsKv6(DeviceType) && DeviceType == type && !Remote()) {
        match = true;
        SendStart();
        PlayWave(QStringLiteral("TuDuDu"));
        T10Dlg::Message(Tekst(txt::mdPolaczonoLokalnie), T10Dlg::Information, false);
    }
    Call(ModemHost().CloseLocalWait);
    // Nothing goes out before the user has chosen the panel's file: its
    // password then goes with the start.
    const int chosen = match || !View.ChooseDataFile ? -1 : View.ChooseDataFile(type, id);
    if (chosen >= 0) {
        AskSaveChanges(DataFileName);
        const QString line = DataFileIndex.value(chosen);
        const QString path = QDir(DataDir).filePath(line.mid(34));
        const std::uint8_t helloTable = Kv5Version;
        const int ok = ModemHost().LoadDataFile ? ModemHost().LoadDataFile(path) : 0;
        // The hello proved the table the panel speaks; a file's older
        // version text must not switch the link to another one.
        if (IsKv5(type)) Kv5Version = helloTable;
        if (ok) {
            AddRecentFile(RecentFiles, path);
            match = DeviceType == type;
        }
        SessionComputerPassword.clear();
    }
    if (!match) {
        if (stateWas != start_rs_kv6_) {
            CommState = modem_;
            Disconnect();
        }
        CommState = stateWas == start_rs_kv6_ ? stop_ : modem_;
        PlayWave(QStringLiteral("Ding"));
        QString m = Tekst(txt::mdOdebranoZgloszenie) + QLatin1Char('\r') + Tekst(txt::mdWWersji) + VersionText(type) +
                    QStringLiteral(".\r\r") + Tekst(txt::mdBrakWKatalogu) + QLatin1Char('\r') + Tekst(txt::mdTakimSamym) +
                    QLatin1Char('\r') + Tekst(txt::mdNiemozliwa);
        if (idMatch) m += QStringLiteral("\r\r") + Tekst(txt::mdIdPoprawny);
        ErrorMessage = m;
        Call(ModemHost().ShowDeferredMessage);
        return;
    }
    DropUnread();
    Step = 3;
    MemoAdd(Tekst(txt::mdStartLacznosci));
    StartRetries = 0;
    SendStart();
    ModemPhase = 3;
    if (stateWas == start_rs_kv6_) {
        DataReadDone = false;
        EndCommandSent = false;
        LocalLink = true;
    }
    CommState = modem_;
    StopTimeout();
    Call(ModemHost().PanelChanged);
    TimerInterval(LocalLink ? Times.StartLocal : Times.StartModem);
    if (LocalLink) {
        ResultMessage = Tekst(txt::mdOdebranoZgloszenieCentrali);
        Call(ModemHost().ShowDeferredMessage);
    }
    StartTimeout();
}

void TModemSession::SendStart()
{
    LogLine(QStringLiteral("SENDING START"));
    if (!KeysOk()) return;
    if (SessionOf(DeviceType) == TFamilySession::Kv5) {
        SendKv5Command("ST");
        return;
    }
    const QByteArray pwd = Password(pv::has_komp, 3, SessionComputerPassword);
    const QByteArray f = BuildModemFrame(ModemCmd::Start, '*', '*', reinterpret_cast<const std::uint8_t *>(pwd.constData()));
    LogLine(QStringLiteral("send: ") + HexCharDump(f.left(ModemFrameClear)));
    SendSessionCommand("1", ModemCmd::Start, pwd);
}

void TModemSession::SendKeepAlive()
{
    if (!KeysOk()) return;
    if (SessionOf(DeviceType) == TFamilySession::Kv5) {
        SendKv5Command("ST");
        return;
    }
    SendSessionCommand("AA", ModemCmd::KeepAlive, Password(pv::has_komp, 3, QString()));
}

void TModemSession::SendKv5Command(const char letters[2])
{
    if (!KeysOk()) return;
    const bool st = letters[0] == 'S' && letters[1] == 'T';
    const QByteArray pwd = Password(pv::HasKomp, 8, st ? SessionComputerPassword : QString());
    const QByteArray f = BuildKv5Frame(letters, pwd);
    const TKv5Ask ask = !st ? (letters[1] == 'P' ? TKv5Ask::End : TKv5Ask::Suspend)
                            : Step == 3 && !EndCommandSent ? TKv5Ask::Start : TKv5Ask::KeepAlive;
    if (SerialPort) Kv5Send(ask, f);
}

void TModemSession::SendEnd()
{
    // A repeat (the response timer's) keeps the retry count, so the repeats end.
    const bool repeat = EndCommandSent && CommState == modem_;
    Show(TModemSessionView::Answer, false);
    Say(View.SetCaption, Tekst(txt::mdZakonczenieLacznosci));
    if (PortRecord && View.SetModemLine) View.SetModemLine(ModemLine());
    CommState = modem_;
    Call(View.MemoClear);
    if (SessionOf(DeviceType) == TFamilySession::Kv5) {
        SendKv5Command("SP");
    } else if (KeysOk()) {
        SendSessionCommand("A", ModemCmd::End, Password(pv::has_komp, 3, QString()));
    }
    MemoAdd(Tekst(txt::mdWyslanoRozlaczenie));
    EndCommandSent = true;
    SuspendSent = false;
    if (repeat) TimerInterval(Times.EndRepeat);
    else TimerRestarted(Times.EndRepeat);
}

void TModemSession::EndLocal()
{
    SendEnd();
    StopTimeout();
    m_link.GiveUp();
    Kv5GiveUp();
}

void TModemSession::SendSuspend()
{
    // Bounded as the end is: each expiry of the response timer repeats it (the panel
    // takes it twice as once), the count kept, and the sixth hangs up unconfirmed.
    const bool repeat = SuspendSent && CommState == modem_;
    Show(TModemSessionView::Answer, false);
    Say(View.SetCaption, Tekst(txt::mdZawieszenieLacznosci));
    if (PortRecord && View.SetModemLine) View.SetModemLine(ModemLine());
    CommState = modem_;
    Call(View.MemoClear);
    if (SessionOf(DeviceType) == TFamilySession::Kv5) {
        SendKv5Command("SZ");
    } else if (KeysOk()) {
        SendSessionCommand("&", ModemCmd::Suspend, Password(pv::has_komp, 3, QString()));
    }
    MemoAdd(Tekst(txt::mdWyslanoZawieszenie));
    SuspendSent = true;
    if (repeat) TimerInterval(Times.EndRepeat);
    else TimerRestarted(Times.EndRepeat);
}

// The session stands: step 8, modem_ready_.
void TModemSession::Established(int intervalMs)
{
    SessionComputerPassword.clear();
    // No request or key queued for an earlier session goes to this one.
    ClearOnlineRequests();
    ResetOnlineModem();
    SuspendSent = false;
    Step = 4;
    Answered = false;
    if (!LocalLink && !(View.Visible && View.Visible())) ShowWindow();
    MemoAdd(Tekst(txt::mdJestPolaczenie));
    PanelConnected = true;
    if (View.KeepAliveRunning) View.KeepAliveRunning(true);
    ConnectionStart = QDateTime::currentDateTime();
    Say(View.SetCaption, Tekst(txt::mdPolaczenie));
    Say(View.SetCloseText, Tekst(txt::mdZakoncz));
    Show(TModemSessionView::Suspend, true);
    if (intervalMs > 0) TimerRestarted(intervalMs);
    Step = 8;
    CommState = modem_ready_;
}

// The panel will call back: hang up and wait for its call.
void TModemSession::CallBack()
{
    StopTimeout();
    m_link.GiveUp();
    ShowWindow();
    MemoAdd(Tekst(txt::mdOddzwaniac));
    MemoAdd(Tekst(txt::mdCzekaj));
    CommState = modem_;
    ModemPhase = 2;
    SuspendSent = false;
    HangUp();
    Step = 6;
    Show(TModemSessionView::Call, true);
    ChoiceEnabled(true);
}

void TModemSession::EndedOrSuspended(bool suspended, bool localStep)
{
    StopTimeout();
    m_link.GiveUp();
    MemoAdd(suspended ? Tekst(txt::mdZawieszono) : Tekst(txt::mdZakonczono));
    if (suspended) SuspensionTime = QDateTime::currentDateTime();
    ModemPhase = 2;
    CommState = modem_;
    if (!suspended) EndCommandSent = false;
    SuspendSent = false;
    SessionComputerPassword.clear();
    ClearOnlineRequests();
    ResetOnlineModem();
    // The line is hung up before the window says the modem is ready.
    HangUp();
    Step = 6;
    Say(View.SetCaption, Tekst(txt::mdGotowy));
    Say(View.SetCloseText, Tekst(txt::mdZamknij));
    Show(TModemSessionView::Call, true);
    ChoiceEnabled(true);
    Show(TModemSessionView::Suspend, false);
    if (localStep && LocalLink) {
        LocalLink = false;
        CommState = stop_;
    }
}

// A session reply that nothing awaits: logged and dropped, the session goes on.
void TModemSession::DropLateSessionReply(const QString &name, int size)
{
    QByteArray h = TakeN(size);
    if (size == ModemReplyHeader) ScrambleFrame(h, ModemReplyHeader - 1, 4);
    else ScrambleFrameKv5(h, 11, 3);
    ResetKeepAlive();
    LogLine(QStringLiteral("SESJA - spóźniona odpowiedź ") + name);
    LogLine(size == ModemReplyHeader ? HeaderDump(h) : MaskedHexCharDump(h, 4, 12));
}

void TModemSession::HandleSessionReply()
{
    if (!LinkKeysAvailable()) return;
    // A read's block reads, a write's steps and the session's commands are exchanges:
    // their answers are looked for there alone.
    if (CommState == modem_odczyt_ && ModemReadAwaited()) {
        HandleModemReadReply();
        return;
    }
    // So are the on-line frames'.
    if (CommState == modem_online_ && OnlineModemAwaited()) {
        HandleOnlineModemReply();
        return;
    }
    if (CommState == modem_zapis_) {
        HandleModemWriteReply();
        return;
    }
    if (CommState == modem_ || CommState == modem_ready_) {
        HandleSessionAnswer();
        return;
    }
    // What is left: a reply that no exchange awaits, between the reads' blocks and
    // the on-line frames (a late or doubled one), or one of the on-line frames'.
    for (;;) {
        const int st = Find(QByteArray("\x01ST", 3));
        const int ok = Find(QByteArray("\x01OK", 3));
        const int ng = Find(QByteArray("\x01NG", 3));
        const int avail = Avail();
        // No start awaits a start reply here (a repeated start answered twice): it is
        // dropped, and a reply before it goes first.
        if (st >= 0 && avail - st >= ModemReplyHeader && (ok < 0 || ok > st) && (ng < 0 || ng > st)) {
            DropTo(st);
            DropLateSessionReply(QStringLiteral("ST"), ModemReplyHeader);
            continue;
        }
        if (ok >= 0 && avail - ok >= ModemReplyHeader) {
            DropTo(ok);
            QByteArray h = PeekN(ModemReplyHeader);
            ScrambleFrame(h, ModemReplyHeader - 1, 4);
            ResetKeepAlive();
            const std::uint8_t cmd = std::uint8_t(h[8]);
            const int wb = std::uint8_t(h[9]);
            auto run = [&](const std::function<void()> &f) {
                StopTimeout();
                if (f) {
                    f();
                } else {
                    LogLine(HeaderDump(h));
                    DropTo(ModemReplyHeader);
                }
            };
            if (cmd == ModemCmd::End || cmd == ModemCmd::Suspend) {
                // Nothing awaits it (a repeated command answered twice): the session goes on.
                DropLateSessionReply(QString(QChar(cmd)), ModemReplyHeader);
                continue;
            } else if (cmd == 'Y' && CommState == modem_online_) {
                if (Avail() > 44) run(ModemHost().OnlineReply);
            } else if (cmd == ModemCmd::Read && CommState == modem_odczyt_ && wb < 4) {
                if (Avail() > 16 + (16 << wb)) run(ModemHost().ModemReadReply);
            } else if (cmd == 'i' && CommState == modem_online_) {
                if (Avail() > 18) run(ModemHost().TroubleReply);
            } else if (cmd == 150 && CommState == modem_online_) {
                run(ModemHost().ClockReply);
            } else if (Avail() > 8) {
                QByteArray raw = PeekN(8);
                LogLine(QStringLiteral("Rx ???"));
                LogLine(MaskedHexCharDump(raw, 5, 8));
                ScrambleFrame(raw, 7, 4);
                LogLine(MaskedHexCharDump(raw, 5, 8));
                DropTo(2);
                continue;  // what follows (a reply behind a stale one) needs no further arrival
            }
            return;
        }
        if (ng >= 0 && avail - ng >= ModemReplyHeader) {
            StopTimeout();
            DropTo(ng);
            QByteArray h = TakeN(ModemReplyHeader);
            LastPanelError = ScrambleFrame(h, ModemReplyHeader - 1, 4);
            LogLine(HeaderDump(h));
            const std::uint8_t cmd = std::uint8_t(h[8]);
            if (cmd == ModemCmd::Read && CommState == modem_odczyt_ && ModemHost().ModemReadRetry) {
                ModemHost().ModemReadRetry();
            } else {
                DropUnread();
                Call(ModemHost().TimeoutNow);
            }
        }
        return;
    }
}

namespace {
// An answer of another KV-5 request: logged and dropped, the request awaited goes on.
void DropKv5Other(TModemSession &m, const QByteArray &raw)
{
    const QByteArray name = Kv5Letters(raw);
    const QByteArray r = Kv5Clear(raw);
    const int b4 = std::uint8_t(r[4]);
    const QString id = b4 == 'A' || b4 == 'C' || b4 == 'E' || b4 == 'G' ? QString(QChar(b4)) : QString::number(b4);
    if (name == "rd") {
        LogLine(QStringLiteral("ODCZYT - spóźniona odpowiedź ") + id);
    } else if (name == "wr") {
        LogLine(QStringLiteral("ZAPIS - spóźniona odpowiedź ") + id);
    } else if (name == "ol") {
        // A command given up is the panel's all the same: the keypad shows it.
        if (Kv5KeypadHooks().lateAnswer) Kv5KeypadHooks().lateAnswer(r);
        else LogLine(QStringLiteral("ON LINE - spóźniona odpowiedź"));
    } else {
        // A session reply that nothing awaits never ends or derails the session.
        m.ResetKeepAlive();
        LogLine(QStringLiteral("SESJA - spóźniona odpowiedź ") + QString::fromLatin1(name));
        LogLine(MaskedHexCharDump(r, 4, 12));
    }
}
}  // namespace

void TModemSession::HandleSessionAnswer()
{
    const TAnswerScan a = m_link.Take([] {
        TModemSession *s = TModemSession::Current();
        if (s && ModemPhase == 3 && (CommState == modem_ || CommState == modem_ready_)) s->HandleSessionReply();
    });
    for (const QByteArray &other : a.Others) {
        if (KnownCommand(other)) {
            LogLine(QStringLiteral("SESJA - spóźniona odpowiedź ") + ReplyName(other));
            LogLine(HeaderDump(modemxfer::ClearHeader(other)));
        } else {
            LogLine(QStringLiteral("Rx ???"));
            LogLine(HeaderDump(other));
        }
    }
    if (a.Kind != TAnswerScan::Taken) return;  // a damaged answer: the command's timer asks again
    StopTimeout();
    ResetKeepAlive();
    QByteArray h = a.Frame;
    const std::uint8_t code = ScrambleFrame(h, ModemReplyHeader - 1, 4);
    LogLine(HeaderDump(h));
    const std::uint8_t cmd = std::uint8_t(h[8]);
    if (a.Form == SesFormRefusal) {
        // Refused: as when no answer came (the command's own repeat, or its end).
        LastPanelError = code;
        DropUnread();
        Call(ModemHost().TimeoutNow);
        return;
    }
    if (cmd == ModemCmd::Start) {
        // After answering the panel's call its start reply is "OK"; otherwise "OK" says it calls back.
        if (a.Form == SesFormStart || Answered) Established(Times.Established);
        else CallBack();
    } else if (cmd == ModemCmd::End || cmd == ModemCmd::Suspend) {
        EndedOrSuspended(cmd == ModemCmd::Suspend, cmd == ModemCmd::End);
    }
}

void TModemSession::HandleKv5Reply()
{
    if (!LinkKeysAvailable()) return;
    // Every KV-5 request is an exchange: its answer is taken whole, well formed and
    // confirming it; the answers of other requests (late, doubled, given up) drop whole.
    const TKv5Ask ask = Kv5Asked();
    const TAnswerScan a = Kv5Take([] {
        if (TModemSession *s = TModemSession::Current()) s->HandleKv5Reply();
    });
    for (const QByteArray &other : a.Others) DropKv5Other(*this, other);
    if (a.Kind != TAnswerScan::Taken) {
        // A damaged answer with nothing after it: a block asked again at once, a key never.
        if (a.Kind == TAnswerScan::Nothing && a.Damaged > 0) {
            if (ask == TKv5Ask::Read && (CommState == modem_odczyt_ || CommState == modem_online_)) {
                StopTimeout();
                RetryKv5Read();
            } else if ((ask == TKv5Ask::Write || ask == TKv5Ask::Read) && CommState == modem_zapis_) {
                StopTimeout();
                RetryKv5Write();
            } else if (ask == TKv5Ask::Key && Kv5KeypadHooks().giveUpCommand) {
                Kv5KeypadHooks().giveUpCommand();
            }
        }
        return;
    }
    const QByteArray name = Kv5Letters(a.Frame);
    const QByteArray &r = Kv5Taken();
    if (name == "ol" || name == "rd" || name == "wr") {
        KeepAliveCount = 0;
        StopTimeout();
        const auto &f = name == "ol" ? ModemHost().Kv5OnlineReply : name == "rd" ? ModemHost().Kv5ReadReply : ModemHost().Kv5WriteReply;
        if (f) f();
        return;
    }
    LogLine(MaskedHexCharDump(r, 4, 12));
    if (name == "ng") {
        KeepAliveCount = 0;
        if (CommState == modem_online_) {
            // The keypad's: it may be a late refusal of a request given up, so it ends
            // nothing; a key is never sent again, and the request's own answer is still
            // awaited until the response timer sends the next.
            MemoAdd(Tekst(txt::mdZlaJakosc));
            if (ask == TKv5Ask::Key && Kv5KeypadHooks().giveUpCommand) Kv5KeypadHooks().giveUpCommand();
            Kv5Resume();
            return;
        }
        StopTimeout();
        if (CommState == modem_odczyt_ && ModemHost().Kv5ReadRetry) {
            ModemHost().Kv5ReadRetry();
        } else if (CommState == modem_zapis_ && ModemHost().Kv5WriteRetry) {
            ModemHost().Kv5WriteRetry();
        } else {
            MemoAdd(Tekst(txt::mdZlaJakosc));
            Call(ModemHost().TimeoutNow);
        }
        return;
    }
    ResetKeepAlive();
    if (name == "st") {
        // The start reply only while the start awaits it; else a keep-alive's answer.
        if (ask == TKv5Ask::Start && Step == 3 && !EndCommandSent) {
            StopTimeout();
            TimerInterval(Times.Kv5Established);
            Established(0);
        }
    } else if (name == "sd") {
        CallBack();
    } else {
        // A KV-5 end over a local link ends it as the KV-6 end does.
        EndedOrSuspended(name == "sz", name == "sp");
    }
}

void TModemSession::KeepAliveTick()
{
    if (CommState != modem_ready_) return;
    if (View.KeepAliveInterval) View.KeepAliveInterval(Times.KeepAliveRepeat);
    ++KeepAliveCount;
    if (KeepAliveCount < 16) {
        LogLine(Tekst(txt::mdPodtrzymanie) + QString::number(KeepAliveCount));
        SendKeepAlive();
        return;
    }
    CommState = modem_;
    Disconnect();
    if (LocalLink) {
        // No modem waits behind a local link: the program is back at rest.
        LocalLink = false;
        CommState = stop_;
    }
    ErrorMessage = Tekst(txt::mdCentralaNieOdpowiada);
    MemoAdd(ErrorMessage);
    Call(ModemHost().ShowDeferredMessage);
}

void TModemSession::ForgetSession()
{
    m_link.GiveUp();
    EndCommandSent = false;
    SuspendSent = false;
    WritePending = false;
    PanelConnected = false;
    SessionComputerPassword.clear();
    ClearOnlineRequests();
    ResetOnlineModem();
}

void TModemSession::CarrierLost()
{
    const bool transfer = CommState == modem_odczyt_ || CommState == modem_zapis_;
    const bool partly = CommState == modem_zapis_ && (SessionOf(DeviceType) == TFamilySession::Kv5 ? Kv5WritePartly() : ModemWritePartly());
    StopTimeout();
    Call(ModemHost().CloseOnlineWindows);
    if (transfer) Call(ModemHost().TransferLost);
    ForgetSession();
    Show(TModemSessionView::Suspend, false);
    Ready(QString());
    if (transfer) {
        // The line is gone, not the panel silent.
        ErrorMessage = Tekst(txt::LineLostText);
        if (partly) ErrorMessage += QLatin1Char('\r') + Tekst(txt::mtZapisCzesciowy);
        Call(ModemHost().PanelChanged);
        Call(ModemHost().ShowDeferredMessage);
    }
}

void TModemSession::EndUnconfirmed()
{
    EndCommandSent = false;
    SuspendSent = false;
    Show(TModemSessionView::Suspend, false);
    if (LocalLink) {
        DropUnread();
        LocalLink = false;
        CommState = stop_;
        return;
    }
    Ready(QString());
}

void TModemSession::Disconnect()
{
    Call(ModemHost().CloseOnlineWindows);
    Show(TModemSessionView::Suspend, false);
    // A session runs only in the session states (after a refused initialisation
    // the state is stop_ and the button closes the window).
    if (InModemStates(CommState)) {
        SendEnd();
        return;
    }
    if (ModemPhase != 2 && ModemPhase != 3) {
        Call(View.Close);
        return;
    }
    switch (Step) {
    case 1:
        DropUnread();
        Call(View.MemoClear);
        Show(TModemSessionView::Answer, false);
        Step = 6;
        ModemPhase = 2;
        StopTimeout();
        Show(TModemSessionView::Call, true);
        ChoiceEnabled(true);
        break;
    case 6:
        Call(View.Close);
        break;
    case 9:
        PauseBetweenCalls();
        break;
    default:
        EndCommandSent = false;
        SuspendSent = false;
        DropUnread();
        HangUp();
        MemoAdd(Tekst(txt::mdRozlaczono));
        Say(View.SetCaption, Tekst(txt::mdGotowy));
        Say(View.SetCloseText, Tekst(txt::mdZamknij));
        Step = 6;
        ModemPhase = 2;
        StopTimeout();
        Show(TModemSessionView::Call, true);
        ChoiceEnabled(true);
        break;
    }
}

bool TModemSession::Timeout()
{
    if (Step != 3) return false;
    if (StartRetries < 3) {
        TimerInterval(LocalLink ? Times.StartLocal : Times.StartModem);
        SendStart();
        ++StartRetries;
        return true;
    }
    m_link.GiveUp();  // a late answer of the start belongs to none now
    SessionComputerPassword.clear();
    DropUnread();
    if (LocalLink) {
        CommState = stop_;
        LocalLink = false;
        QString box;
        if (LineOf(DeviceType) == TLineKind::Local) {
            if (LastPanelError == 4) box = Tekst(txt::mdBledneHaslo);
            else if (LastPanelError != 0)
                box = Tekst(txt::mdBladKomunikacji2) + QString::number(LastPanelError) + QStringLiteral(").");
        } else {
            box = Tekst(txt::mdSprawdzHaslo);
        }
        if (!box.isEmpty()) T10Dlg::Message(box, T10Dlg::Error, false);
    } else {
        Ready(Tekst(txt::mdBrakOdpowiedzi));
    }
    return true;
}

// ---------------------------------------------------------------------------
// the Hayes dialogue

namespace {
// The double call is set in the loaded data (KV-5: its option T1; the others: switch 2).
bool DoubleCallEnabled()
{
    if (SessionOf(DeviceType) == TFamilySession::Kv5) return pv::iOpcjeT1.a != NoVarAddress && (ImageByte(pv::iOpcjeT1, 1) & 2) != 0;
    return pv::ee_swtch2.a != NoVarAddress && (ImageByte(pv::ee_swtch2) & 1) != 0;
}

QString Hms(qint64 secs)
{
    if (secs < 0) secs = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600)
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

QList<QByteArray> TModemSession::TextsTaken() const
{
    static const QList<QByteArray> failures{"BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"};
    if (ModemPhase == 1) return InitStep >= 2 ? QList<QByteArray>{"OK", "ERROR"} : QList<QByteArray>{};
    if (ModemPhase != 2) return {};
    switch (Step) {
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

void TModemSession::InitModem()
{
    if (!Visible()) {
        if (m_inInit) return;  // the showing runs it
        m_inInit = true;
        ShowWindow();
        m_inInit = false;
    }
    LogLine(QStringLiteral("MODINIT") + QString::number(InitStep));
    // A text that comes while the step's command still waits to go out answers an
    // earlier one (the hang-up's ATH): it is no answer to this step.
    if (InitStep >= 2 && SerialPort && !SerialPort->WriterIdle()) {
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
            InitStep = next;
            SendText(command + '\r');
        } else if (Find(error) >= 0) {
            CommState = stop_;
        }
    };
    switch (InitStep) {
    case 0:
        StopTimeout();
        CommState = modem_;
        ModemPhase = 1;
        Show(TModemSessionView::CloseButton, true);
        Show(TModemSessionView::OkButton, false);
        Show(TModemSessionView::MinimiseButton, false);
        Show(TModemSessionView::Call, false);
        Show(TModemSessionView::Answer, false);
        Show(TModemSessionView::Suspend, false);
        ChoiceEnabled(false);
        Say(View.SetCaption, Tekst(txt::mdInicjowanie));
        Say(View.SetModemLine, ModemLine());
        MemoClear();
        MemoAdd(TPortRecord::FieldText(r.Reset, 30));
        HangUp();
        TimerRestarted(Times.ResetWait);
        break;
    case 1:
        StopTimeout();
        TimerRestarted(Times.InitAnswer);
        InitStep = 2;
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
            Say(View.SetCaption, Tekst(txt::mdGotowy));
            ModemPhase = 2;
            Step = 6;
            StopTimeout();
            if (Asked(View.SettingsShown)) {
                Show(TModemSessionView::MinimiseButton, false);
                Show(TModemSessionView::CloseButton, false);
                Show(TModemSessionView::OkButton, true);
            } else {
                Show(TModemSessionView::MinimiseButton, true);
                Show(TModemSessionView::Call, true);
                ChoiceEnabled(true);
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
        Say(View.SetCloseText, Tekst(txt::mdZamknij));
    }
}

void TModemSession::HandleModemText()
{
    if (Asked(View.SettingsShown)) return;
    // After CONNECT the modem is in data mode: the line's bytes are the panel's, a
    // RING or any other text among them is no text of the modem.
    if (Step == 2) {
        HandlePanelHello();
        return;
    }
    int ring = Find("RING");
    // A call of ours is under way (11: dialled, the OK not yet in): its rings
    // are dropped and what came with them is handled.
    for (const int s = Step; ring >= 0 && (s == 7 || s == 9 || s == 10 || s == 11 || s == 12); ring = Find("RING")) {
        DropTo(ring + 4);
        DropLineEnd();
    }
    if (ring >= 0) {
        ShowWindow();
        MemoClear();
        MemoAdd(Tekst(txt::mdDzwonek));
        Step = 1;
        PlayWave(QStringLiteral("ring"));
        Say(View.SetCloseText, Tekst(txt::mdPrzerwij));
        Show(TModemSessionView::Call, false);
        TimerRestarted(Times.RingGap);
        if (PortRecord && PortRecord->AutoAnswer) {
            // 1..63 rings: 0 would answer at once, 64 or more never.
            const int n = std::clamp<int>(PortRecord->Rings, 1, 63);
            if (Find(QByteArray("\r\nRING\r\n").repeated(n)) >= 0) {
                StopTimeout();
                SendText("ATA\r");
                MemoAdd(Tekst(txt::mdOdebranie));
                Step = 7;
                Answered = true;
                TimerRestarted(Times.ConnectWait);
                DropUnread();
            }
        } else {
            Show(TModemSessionView::Answer, true);
        }
        return;
    }
    const int s = Step;
    if (s == 11 && Find("\r\nOK\r\n") >= 0) {
        if (SerialPort) SerialPort->Pause(Times.BeforeAta);
        SendText("ATA\r");
        MemoAdd(Tekst(txt::mdWybrano));
        Step = 7;
        TimerRestarted(Times.DialConnect);
        DropUnread();
        return;
    }
    if (s == 7 && Find("\r\nERROR") >= 0) {
        SendText("ATDR\r");
        Step = 7;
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
            if (Asked(View.Kv6Bare)) {
                MemoAdd(Tekst(txt::mdZdejmijZworke));
                PlayWave(QStringLiteral("Ding"));
            }
            Step = 2;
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
        if (!KeysOk()) return;
        ScrambleFrame(h, ModemReplyHeader - 1, 4);
        LogLine(HeaderDump(h));
        // A late copy of an end already answered (the line doubled it) ends nothing again.
        if (std::uint8_t(h[8]) == ModemCmd::End && EndCommandSent) EndedOrSuspended(false, false);
    }
}

void TModemSession::ModemTimeout()
{
    LogLine(QStringLiteral("MODEM Time Out"));
    StopTimeout();
    if (ModemPhase == 1) {
        if (InitStep == 0) {
            InitStep = 1;
            InitModem();
        } else {
            MemoAdd(Tekst(txt::mdNieOdpowiada));
            if (PortRecord && ModemHost().ClosePort) ModemHost().ClosePort(*PortRecord);
            Say(View.SetCloseText, Tekst(txt::mdZamknij));
        }
        return;
    }
    switch (Step) {
    case 1:
        DropUnread();
        MemoClear();
        Step = 6;
        Show(TModemSessionView::Answer, false);
        Show(TModemSessionView::Call, true);
        ChoiceEnabled(true);
        if (Visible()) Call(View.Minimise);
        break;
    case 2:
        Ready(Tekst(txt::mdBrakZgloszenia));
        break;
    case 7:
    case 11:  // the modem never confirmed the dialling: no connection either
        Ready(Tekst(txt::mdBrakSygnalow));
        break;
    default:
        Timeout();  // the start awaits its answer
        break;
    }
}

void TModemSession::Dial()
{
    if (m_portLost) {
        Reopen();
        return;
    }
    if (!Remote()) {
        Answer();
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
    const int s = Step;
    const bool tone = !PortRecord || PortRecord->ToneDialling;
    if (CommState == modem_ && ModemPhase == 2 && (s == 6 || s == 9 || s == 12)) {
        if (DoubleCallEnabled() && s != 12) {
            DropUnread();
            Step = 9;
            StopTimeout();
            SendText(QByteArray(tone ? "ATM2DT" : "ATM2DP") + DialString(PanelPhone).toLatin1() + '\r');
            MemoClear();
            MemoAdd(Tekst(txt::mdTelefonujeDo) + PanelPhone);
            const int rings = SessionOf(DeviceType) == TFamilySession::Kv5 ? ImageByte(pv::IleDzwonk) : ImageByte(pv::ee_ilrng);
            MemoAdd(Tekst(txt::mdPo) + QString::number(rings) + Tekst(txt::mdDzwonkachNacisnij));
        } else {
            DropUnread();
            Step = 11;
            StopTimeout();
            const int speaker = PortRecord ? PortRecord->Speaker : 1;
            SendText("ATM" + QByteArray::number(speaker) + (tone ? "DT" : "DP") + DialString(PanelPhone).toLatin1() +
                     ";\r");
            MemoClear();
            MemoAdd(Tekst(txt::mdLaczenieZ) + PanelPhone);
            Answered = false;
        }
        TimerRestarted(Times.DialOk);
        Show(TModemSessionView::Call, false);
        ChoiceEnabled(false);
        Say(View.SetCloseText, Tekst(txt::mdRozlacz));
        return;
    }
    const QString text = CommState == modem_ && ModemPhase == 2 ? StepText(s) : Tekst(txt::mdNieGotowy);
    T10Dlg::Message(text, T10Dlg::Warning, false);
}

void TModemSession::PauseBetweenCalls()
{
    if (Step != 9) return;
    HangUp();
    MemoClear();
    MemoAdd(Tekst(txt::mdRozlaczenie));
    PauseLeft = 8;
    MemoAdd(Tekst(txt::mdPauza) + QString::number(8) + Tekst(txt::mdSek));
    Step = 10;
    Say(View.SetCloseText, Tekst(txt::mdZamknij));
}

void TModemSession::Answer()
{
    DropUnread();
    StopTimeout();
    Step = 7;
    Answered = true;
    SendText("ATA\r");
    if (Remote()) {
        MemoAdd(Tekst(txt::mdOdebranie));
    } else if (Asked(View.Local)) {
        MemoClear();
        MemoAdd(Tekst(txt::mdUruchomienie));
        MemoAdd(QStringLiteral(" "));
        MemoAdd(QStringLiteral(" "));
        MemoAdd(Tekst(txt::mdFunkcjaSerw) + (IsKv6(DeviceType) ? QStringLiteral(" 112") : QStringLiteral(" 77")));
    } else {
        MemoClear();
        MemoAdd(Tekst(txt::mdUruchomienie));
        MemoAdd(QStringLiteral(" "));
        MemoAdd(Tekst(txt::mdZalaczZasilanie));
        MemoAdd(QStringLiteral(" "));
    }
    TimerRestarted(Times.LocalAnswer);
    Show(TModemSessionView::Answer, false);
    Show(TModemSessionView::Call, false);
    ChoiceEnabled(false);
    Say(View.SetCloseText, Tekst(txt::mdRozlacz));
}

void TModemSession::Tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (ConnectionStart.isValid() && View.Caption && View.Caption().contains(Tekst(txt::mdPolaczenie)))
        Say(View.SetCaption, Tekst(txt::mdPolaczenie) + QStringLiteral(": ") + Hms(ConnectionStart.secsTo(now)));
    if (SuspensionTime.isValid()) {
        const qint64 left = 4 * 3600 - SuspensionTime.secsTo(now);
        if (left < 0) {
            SuspensionTime = QDateTime();
        } else if (Remote() && CommState == modem_ && ModemPhase == 2 && Step == 6) {
            const QString line = Tekst(txt::mdZawieszono) + QStringLiteral("  ") + Tekst(txt::mdCzas) +
                                 QStringLiteral(": ") + Hms(left);
            if (View.MemoLast && View.MemoLast().contains(Tekst(txt::mdZawieszono))) MemoReplaceLast(line);
            else MemoAdd(line);
        }
    }
    if (Step == 10) {
        if (PauseLeft < 1) {
            Step = 12;
            Dial();
        } else {
            MemoReplaceLast(Tekst(txt::mdPauza) + QString::number(PauseLeft) + Tekst(txt::mdSek));
            --PauseLeft;
        }
    }
}

void TModemSession::PortLost(const QString &device)
{
    // Over the local link the session's port is the RS-232 one: the session ends, nothing waits.
    const bool local = LocalLink && (ModemPhase == 3 || InModemStates(CommState));
    if (!local && (LocalLink || !Asked(View.Showing) || !PortRecord || PortRecord->Name().compare(device, Qt::CaseInsensitive) != 0))
        return;
    const bool transfer = CommState == modem_odczyt_ || CommState == modem_zapis_;
    const TModemHost &h = ModemHost();
    StopTimeout();
    Call(h.CloseOnlineWindows);
    if (transfer) Call(h.TransferLost);
    if (local) {
        ForgetSession();
        DropUnread();
        Show(TModemSessionView::Suspend, false);
        ModemPhase = 2;
        Step = 6;
        LocalLink = false;
        CommState = stop_;
        if (transfer) Call(h.PanelChanged);
        return;
    }
    m_portLost = true;
    ForgetSession();
    Answered = false;
    ConnectionStart = QDateTime();
    if (View.KeepAliveRunning) View.KeepAliveRunning(false);
    DropUnread();
    MemoAdd(Tekst(txt::mdModemOdlaczony));
    Say(View.SetCaption, Tekst(txt::mdOdlaczony));
    Say(View.SetCloseText, Tekst(txt::mdZamknij));
    Show(TModemSessionView::CloseButton, true);
    Show(TModemSessionView::Suspend, false);
    Show(TModemSessionView::Answer, false);
    Show(TModemSessionView::OkButton, false);
    Show(TModemSessionView::Call, true);
    ChoiceEnabled(true);
    InitStep = 0;
    Step = 6;
    ModemPhase = 2;
    CommState = stop_;
    if (h.SetModemChecked) h.SetModemChecked(false);
    if (transfer) Call(h.PanelChanged);
}

// "Połącz" after the port was lost: the port is opened again and the modem
// initialised, or the opening's own message says why it cannot be.
void TModemSession::Reopen()
{
    const TModemHost &h = ModemHost();
    if (!PortRecord || !h.OpenPort || !h.OpenPort(*PortRecord, true)) return;
    m_portLost = false;
    CommState = modem_;
    InitStep = 0;
    if (h.SetModemChecked) h.SetModemChecked(true);
    InitModem();
}

void TModemSession::WindowShown()
{
    if (!Asked(View.SettingsShown)) return;
    Show(TModemSessionView::MinimiseButton, false);
    if (!m_inInit) InitModem();
}

bool TModemSession::WindowClosed()
{
    if (LocalLink) return false;  // the local session's window never showed
    m_portLost = false;
    EndCommandSent = false;
    ConnectionStart = QDateTime();
    DropUnread();
    if (PortRecord && ModemHost().ClosePort) ModemHost().ClosePort(*PortRecord);
    InitStep = 0;
    Say(View.SetCaption, Tekst(txt::mdInicjowanie));
    StopTimeout();
    if (View.KeepAliveRunning) View.KeepAliveRunning(false);
    if (ModemHost().SetModemChecked) ModemHost().SetModemChecked(false);
    CommState = stop_;
    return true;
}
