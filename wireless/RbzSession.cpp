#include "wireless/RbzSession.h"
#include <algorithm>
#include <cstring>
#include <QTime>
#include <QTimer>
#include "comm/CommHost.h"
#include "comm/Exchange.h"
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "core/WindowHost.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"

TRbzSession *RbzSessionNow = nullptr;

using u8 = std::uint8_t;

namespace {
const QString kRbzIdKind = QStringLiteral("TRU");

template <typename F, typename... A> void HostCall(const F &f, A &&...a)
{
    if (f) f(std::forward<A>(a)...);
}
template <typename F> bool HostAsks(const F &f) { return f && f(); }

// "Rx: " of the controller's replies; the identifier in a block-28 reply is masked.
QString RbzRxTrace(const QByteArray &u)
{
    QList<bool> mask(u.size(), false);
    for (int j = 0; j + 4 < u.size(); ++j)
        if (u8(u[j]) == 0xFF && u8(u[j + 1]) == 0xFF && u8(u[j + 2]) == 11 && u8(u[j + 3]) == rcReadBlock && u8(u[j + 4]) == 28)
            for (int k = j + 5; k <= j + 12 && k < u.size(); ++k) mask[k] = true;
    QString s;
    for (int i = 0; i < u.size(); ++i) s += mask[i] ? QStringLiteral("** ") : IntToHexEven(u8(u[i])) + QLatin1Char(' ');
    return s;
}

QString RbzConnected() { return Tekst(txt::rbPolaczenie); }

// Poll ticks without a good reply (in a pass: ticks and replies without its progress)
// after which the connection counts as lost even when every tick saw a broken reply: a
// broken reply costs one tick, or two when it ends within half a tick before one, so 50
// allow 25 broken replies in a row and end the read of a device that sends only broken
// replies within about 10 s. A device that answers every request with a good frame that
// is not the awaited one (another block, asked for again at once) ends it after 50 of them.
constexpr int RbzNoProgressBound = 50;
// Times a write may find a block read back with other bytes and write it again.
constexpr int RbzRewriteBound = 5;
}  // namespace

TRbzSession::TRbzSession(TRbzHost host, TExchangeLink &link) : m_host(std::move(host)), m_link(link)
{
    RbzResetLinkState();
    RbzSessionNow = this;
    if (SerialPort) connect(SerialPort, &TSerialPort::Written, this, [this](const QByteArray &b) { RequestWritten(b); });
}

TRbzSession::~TRbzSession() { Detach(); }

void TRbzSession::InstallRoute(const std::function<bool()> &active)
{
    if (!SerialPort) return;
    TLinkRouteHandler w;
    const std::shared_ptr<bool> alive = m_alive;
    w.Active = [alive, active] { return *alive && (!active || active()); };
    w.Trace = RbzRxTrace;
    w.Run = [this, alive](const QByteArray &) {
        if (*alive) TakeReplies();
    };
    SerialPort->SetRoute(TLinkRoute::WirelessWindow, w);
    m_routed = true;
}

void TRbzSession::Detach()
{
    *m_alive = false;
    if (RbzSessionNow == this) RbzSessionNow = nullptr;
    if (m_routed && SerialPort) SerialPort->ClearRoute(TLinkRoute::WirelessWindow);
    m_routed = false;
}

bool TRbzSession::ReadRunning() const { return RbzReadBlockNo != RbzNoPass; }
bool TRbzSession::WriteRunning() const { return RbzWriteBlockNo != RbzNoPass; }
bool TRbzSession::PassRunning() const { return (ReadRunning() || WriteRunning()) && !m_passPause; }

void TRbzSession::SetTick(bool on) { HostCall(m_host.SetTickEnabled, on); }

void TRbzSession::ShowLinkState(const QString &text, TColor back, TColor font)
{
    m_stateText = text;
    m_stateBack = back;
    m_stateFont = font;
    HostCall(m_host.ShowLinkState, text, back, font);
}

// ---- what the senders tell ---------------------------------------------------------

void TRbzSession::RequestGoes() { SetTick(false); }

void TRbzSession::RequestGone(bool restartTick)
{
    if (restartTick) SetTick(true);
}

void TRbzSession::Synchronising()
{
    SyncPending = SyncSent = true;
    SyncSentAt.start();
}

void TRbzSession::StreamStarts() { LevelStreaming = true; }

// ---- commands ------------------------------------------------------------------------

void TRbzSession::TestCommand(int arg)
{
    if (ControllerVersion.isEmpty()) return;
    RbzTestCommandArg = u8(arg);
    RbzTestCommand(arg);
    RbzTestCommandPending = true;
}

void TRbzSession::StartTest(double now)
{
    if (ControllerVersion.isEmpty()) return;
    RbzSetTestStart(now);
    TestCommand(1);
}

void TRbzSession::ToggleTestMode()
{
    HostCall(m_host.EnableTestModeButton, false);
    TestModeHold = 2;
    RbzSetTestMode(true);
}

void TRbzSession::Synchronise() { RbzSynchronise(); }

void TRbzSession::Close()
{
    LevelStreaming = false;
    if (ReadRunning() || WriteRunning()) CommState = stop_;
    m_checkingLink = m_verifying = m_confirming = false;
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
}

// ---- poll tick -----------------------------------------------------------------

TRbzSession::TReplyLook TRbzSession::LookAtInput() const
{
    TReplyLook look;
    if (!SerialPort || !SerialPort->Comm().Opened()) return look;
    const QByteArray port = SerialPort->PortInput();
    // What came before the request was dropped as it went out: all of it came after.
    const QByteArray u = Unread(*SerialPort) + port;
    look.inPort = int(port.size());
    look.sinceRequest = int(u.size());
    if (!m_link.Awaiting() || u.isEmpty()) return look;
    const TAnswerScan a = ScanAnswer(m_link.Current(), u, false);
    if (a.Kind != TAnswerScan::Nothing) look.fromStart = int(u.size()) - a.Start;
    return look;
}

// A reply is arriving while bytes that can begin the awaited reply wait in the port, or
// while such bytes are unread and the last input came less than half a tick ago. A part
// of a frame that stopped coming for longer is dead.
bool TRbzSession::ReplyArriving(const TReplyLook &look) const
{
    if (look.fromStart == 0) return false;
    return look.inPort > 0 || SerialPort->MsSinceInput() < TickMs / 2;
}

// A pass's block request is asked again a tick after its last byte is on the line, not a
// tick after the send, which the writer's pause puts off.
void TRbzSession::RequestWritten(const QByteArray &bytes)
{
    if (!*m_alive) return;
    const QByteArray &request = m_link.Current().Request;
    if (!SerialPort || request.isEmpty() || !bytes.endsWith(request)) return;
    if (ReadRunning() && !m_passPause && !m_readDropMark) m_readDropMark = SerialPort->DroppedBeforeRequests();
    if (m_passPause || !TickOn()) return;
    const u8 cmd = u8(request[3]);
    if (!(cmd == rcReadBlock && ReadRunning()) && !(cmd == rcWriteBlock && WriteRunning())) return;
    SetTick(false);
    HostCall(m_host.SetTickInterval, TickMs + LineMs(SerialPort->Comm(), std::int32_t(request.size())));
    SetTick(true);
}

// Bytes the port dropped as a later request of the read went out came after a request
// of it: damage, as the session's own drops are.
void TRbzSession::NotePortDrops()
{
    if (ReadRunning() && !m_passPause && m_readDropMark && SerialPort && SerialPort->DroppedBeforeRequests() != *m_readDropMark)
        m_readSawDamage = true;
}

// Before a request is sent again, what is left of a reply that broke off goes,
// so that the new reply is not read behind it.
void TRbzSession::DropDeadReply()
{
    if (!SerialPort || SerialPort->Dispatching() || SerialPort->Available() == 0) return;
    if (ReadRunning() && !m_passPause) m_readSawDamage = true;
    LogLine(QStringLiteral("Rx dropped: %1 bytes").arg(SerialPort->Available()));
    SerialPort->DropAll();
}

void TRbzSession::Tick()
{
    HostCall(m_host.ShowPassRunning, ReadRunning() || WriteRunning());
    if (LevelStreaming) return;
    if (m_host.TickInterval && m_host.TickInterval() != TickMs) HostCall(m_host.SetTickInterval, TickMs);
    // What waits unread is looked at through the exchange first, as its receive route
    // does: a whole reply that waits for the quiet line is taken now, not dropped as dead
    // (the link's own look once the line is quiet may come after this tick on a busy machine).
    if (SerialPort && !SerialPort->Dispatching() && SerialPort->Available() > 0 && m_link.Awaiting()) {
        const auto took = std::make_shared<bool>(false);
        const std::shared_ptr<bool> alive = m_alive;
        SerialPort->RunAsHandler([this, took, alive] {
            while (*alive && HandleReply()) *took = true;
        });
        if (*took) {
            HostCall(m_host.ShowStatus);
            return;
        }
    }
    const TReplyLook look = LookAtInput();
    // Bytes that can begin the awaited reply came after the request: a broken reply is
    // no silence, and this tick does not count towards the lost connection.
    const bool replyCame = (look.fromStart > 0 && look.sinceRequest > 0) || m_answerDropped;
    m_answerDropped = false;
    if (ReplyArriving(look)) {
        // Nothing is sent.
        LogLine(QStringLiteral("Timer: reply waiting"));
    } else if (ControllerVersion.isEmpty() && !PassRunning()) {
        DropDeadReply();
        RbzReadVersion();
    } else {
        // A pass goes on over a link not yet known again (a reopened port): its
        // repeats come first, and the version is asked once it has ended.
        if (HostAsks(m_host.NewDeviceDialogOpen)) return;
        DropDeadReply();
        // A pass that has reached its end pause counts as ended here.
        if (!m_passPause && m_checkingLink) RbzReadBlock(28);
        else if (!m_passPause && m_verifying && WriteRunning() && m_rewriteBlock >= 0) SendWriteBlock(m_rewriteBlock);
        else if (!m_passPause && m_verifying && WriteRunning()) RbzReadBlock(m_verifyBlocks.at(m_verifyIndex));
        else if (!m_passPause && ReadRunning() && RbzReadBlockNo <= RbzLastBlock) RbzReadBlock(RbzReadBlockNo);
        else if (!m_passPause && WriteRunning() && RbzWriteBlockNo <= RbzLastBlock) SendWriteBlock(RbzWriteBlockNo);
        else if (RbzTestModePending) RbzSetTestMode(false);
        else if (SyncPending && SyncSent) {
            SyncChecking = true;
            RbzReadBlock(14);
        } else if (SyncPending) RbzSynchronise();
        else if (RbzTestCommandPending) RbzTestCommand(RbzTestCommandArg);
        else PollNext();
        LogLine(QStringLiteral("Timer"));
    }
    if (!replyCame && LinkTicks > 0) --LinkTicks;
    // A device that sends only broken replies still loses the connection.
    if (m_ticksWithoutProgress < RbzNoProgressBound) ++m_ticksWithoutProgress;
    if (m_ticksWithoutProgress >= RbzNoProgressBound || LinkTicks == 0) LinkLost();
    QString want;
    if (!ControllerVersion.isEmpty()) want = RbzConnected() + ControllerVersion + QLatin1Char(' ');
    else if (m_stateBack != clRed) want = Tekst(txt::rbNiePolaczono);
    if (!want.isEmpty() && want != m_stateText)
        ShowLinkState(want, ControllerVersion.isEmpty() ? clYellow : clGreen, ControllerVersion.isEmpty() ? clBlack : clYellow);
    HostCall(m_host.ShowStatus);
}

void TRbzSession::LinkLost()
{
    const bool reading = ReadRunning() && !m_passPause, writing = WriteRunning() && !m_passPause;
    LinkTicks = 0;
    ControllerVersion.clear();
    m_readOnUnknownLink = false;
    m_linkKnown = m_checkingLink = m_verifying = m_confirming = false;
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
    ShowLinkState(m_stateText, clYellow, m_stateFont);
    if (reading || writing) {
        // An abandoned pass ends as a failed one.
        if (reading) RestoreBeforeRead();
        CommState = stop_;
        if (SerialPort) {
            SerialPort->G1.Tag = 0;
            SerialPort->G1.Position = 0;
        }
        ErrorMessage = reading ? Tekst(txt::rbNieOdczytano) : Tekst(txt::rbNieZapisano);
        // Blocks acknowledged before the loss hold the new data in the controller; a block
        // request that went out unacknowledged may have been written all the same.
        if (writing && m_blocksWritten > 0) ErrorMessage += QStringLiteral("\r\r") + Tekst(txt::rbCzescZapisana);
        else if (writing && m_writeRequestSent) ErrorMessage += QStringLiteral("\r\r") + Tekst(txt::rbMozeCzescZapisana);
        m_failureToSay = true;
        CallHost(WindowHost().ShowDeferredMessage);
    }
}

void TRbzSession::PollNext()
{
    if (++RbzJamCountdown > 40) {
        RbzJamCountdown = 0;
        RbzReadBlock(14);
        return;
    }
    if (RbzPollStep == 0) {
        RbzGroupMask = 0;
        for (int g = 0; g < 6; ++g)
            for (int k = 1; k <= 8; ++k)
                if (DevicePositionUsed(8 * g + k)) RbzGroupMask |= u8(1u << g);
    }
    for (int stage = 0; stage < 3 && RbzPollStep < 18; ++stage) {
        const int base = RbzPollStep / 6 * 6;
        for (int g = RbzPollStep - base; g < 6; ++g) {
            if (RbzGroupMask & (1u << g)) {
                RbzPollStep = u8(base + g);
                if (base == 0) RbzReadStatus(g);
                else if (base == 6) RbzReadLevels(g);
                else RbzReadCounters(g);
                RbzPollStep = u8(RbzPollStep + 1);
                return;
            }
        }
        RbzPollStep = u8(base + 6);
    }
    switch (RbzPollStep) {
    case 18: RbzReadViolations(); break;
    case 19: RbzReadOutputs(); break;
    case 20: RbzReadInputs(); break;
    case 21: RbzReadVersion(); break;
    case 22: RbzReadStatistics(); break;
    case 23:
        if (ControllerVersion >= QStringLiteral("1.03")) RbzReadLevels(6);
        break;
    default: break;
    }
    RbzPollStep = RbzPollStep >= 23 ? 0 : u8(RbzPollStep + 1);
}

// ---- replies -------------------------------------------------------------------

void TRbzSession::TakeReplies()
{
    // A reply taken may have sent the next request, whose answer may be here already.
    const std::shared_ptr<bool> alive = m_alive;
    while (*alive && HandleReply()) {
    }
}

bool TRbzSession::HandleReply()
{
    if (!SerialPort) return false;
    const bool awaited = m_link.Awaiting();
    const std::uint64_t before = SerialPort->Taken() - SerialPort->Available();
    // A settling answer is looked at again once the line is quiet.
    const std::shared_ptr<bool> alive = m_alive;
    const TAnswerScan a = m_link.Take([this, alive] {
        if (*alive) TakeReplies();
    });
    // Bytes that came after the request and were dropped (a damaged, cut or another
    // request's answer): no silence, yet no progress.
    if (awaited && SerialPort->Taken() - SerialPort->Available() != before && a.Kind != TAnswerScan::Taken) m_answerDropped = true;
    // A read that met damaged replies has every block confirmed by a second reading.
    if (ReadRunning() && !m_passPause && (a.Damaged > 0 || m_answerDropped)) m_readSawDamage = true;
    NotePortDrops();
    for (const QByteArray &other : a.Others)
        if (other.size() > 4 && u8(other[3]) == rcWriteBlock) UnaskedWriteAck(u8(other[4]));
    if (a.Kind != TAnswerScan::Taken) return false;
    const QByteArray &frame = a.Frame;
    u8 f[14] = {};
    const int n = std::min<int>(int(frame.size()), 14);
    std::memcpy(f, frame.constData(), std::size_t(n));
    const int len = f[2];
    const bool passing = PassRunning();
    const u8 readNo = RbzReadBlockNo, writeNo = RbzWriteBlockNo;
    const int steps = m_passSteps;
    // Outside a pass every answer keeps the link alive; in a pass only its progress.
    if (!passing) {
        LinkTicks = 10;
        m_ticksWithoutProgress = 0;
    }
    DispatchReply(f, len);
    if (passing) PassReplyTaken(RbzReadBlockNo != readNo || RbzWriteBlockNo != writeNo || m_passSteps != steps || !PassRunning());
    return true;
}

void TRbzSession::DispatchReply(const u8 *f, int len)
{
    switch (f[3]) {
    case rcReadBlock: {
        const int n = f[4];
        if (n >= rbz::BlockCount) {
            LogLine(QStringLiteral("Bad Header"));
            return;
        }
        StoreReadBlock(n, f + 5);
        break;
    }
    case rcWriteBlock:
        if (f[4] >= rbz::BlockCount) {
            LogLine(QStringLiteral("Bad Header"));
            return;
        }
        if (WriteRunning() && !m_passPause) WriteAck(f[4]);
        break;
    case rcReadStatus: {
        const int g = f[4];
        if (g > 5) break;
        for (int k = 0; k < 8; ++k) {
            const int p = 8 * g + k + 1;
            if (!DevicePositionUsed(p)) continue;
            if (RbzStoreDeviceStatus(p, f[5 + k]) && HostAsks(m_host.DeviceLogOn)) HostCall(m_host.AppendDeviceLog, p);
        }
        HostCall(m_host.ShowDeviceStatus);
        break;
    }
    case rcReadOutputs:
        std::copy(f + 4, f + 10, Outputs.begin());
        RbzExpanderTampers = f[10];
        HostCall(m_host.ShowOutputs);
        break;
    case rcSetTestMode: RbzTestModePending = false; break;
    case rcReadLevels: {
        const int g = f[4];
        if (g > 6) break;
        if (g == 6) {
            RbzLevels[48] = f[5];
            RbzLevels[49] = f[6];
            RbzM2Line(QTime::currentTime().toString(Qt::TextDate) + QStringLiteral("   RX        : ") + HexDump(f, 8));
        } else {
            for (int k = 0; k < 8; ++k) RbzLevels[std::size_t(8 * g + k)] = f[5 + k];
        }
        HostCall(m_host.ShowLevels);
        break;
    }
    case rcRequestNewDevice:
        if (len == 6 && HostAsks(m_host.NewDeviceDialogOpen)) HostCall(m_host.NewDeviceReport, std::uint32_t(f[6] * 65536 + f[5] * 256 + f[4]), f[7]);
        break;
    case rcReadInputs:
        std::copy(f + 4, f + 7, Inputs.begin());
        HostCall(m_host.ShowInputs);
        break;
    case rcReadVersion: {
        const QString v = RbzVersionText(f[4], f[5], f[6]);
        if (!RbzVersionSupported(v)) {
            const QString text = RbzConnected() + v + QLatin1Char(' ') + Tekst(txt::rbNieObsluguje) + QLatin1Char(' ');
            if (m_stateText != text) ShowLinkState(text, clRed, clYellow);
        } else if (v != ControllerVersion) {
            NewVersion(v);
        } else {
            HostCall(m_host.ShowVoltage, std::optional<double>(f[7] * 73.5 / 1203.4));
            BusMode = f[8];
            BusAddress = f[9];
            HostCall(m_host.ShowTestLamp, f[10] != 0);
            if (TestModeHold > 0) --TestModeHold;
            if (TestModeHold == 0) HostCall(m_host.EnableTestModeButton, true);
            HostCall(m_host.ShowSettings);
        }
        break;
    }
    case rcReadViolations: std::copy(f + 4, f + 10, Violations.begin()); break;
    case rcTestCommand: RbzTestCommandPending = false; break;
    case rcReadCounters: {
        const int g = f[4];
        if (g > 5) break;
        for (int k = 0; k < 8; ++k) {
            RbzCounters[std::size_t(8 * g + k)] = f[5 + k];
            RbzStoreDeviceCounter(8 * g + k + 1, f[5 + k]);
        }
        HostCall(m_host.ShowDeviceStatus);
        break;
    }
    case rcSynchronise: SyncPending = SyncSent = SyncChecking = false; break;
    case rcReadStatistics: HostCall(m_host.ShowStatistics, f); break;
    default: break;
    }
}

void TRbzSession::PassReplyTaken(bool progress)
{
    if (progress) {
        LinkTicks = 10;
        m_ticksWithoutProgress = 0;
        return;
    }
    // Another block, a twin, a status or version frame, the other pass's answer: each
    // counts towards the bound as a tick does, also where it asks for the block again
    // at once and no tick comes.
    if (++m_ticksWithoutProgress >= RbzNoProgressBound) LinkLost();
}

void TRbzSession::NewVersion(const QString &v)
{
    HostCall(m_host.ShowVoltage, std::optional<double>());
    ControllerVersion = v;
    LinkTicks = 5;
    Tick();
    const bool dataHere = m_readOnUnknownLink;
    m_readOnUnknownLink = false;
    if (!dataHere) QTimer::singleShot(0, this, [this] { ReconnectRead(); });
}

void TRbzSession::ReconnectRead()
{
    if (!*m_alive || ControllerVersion.isEmpty() || ReadRunning() || WriteRunning()) return;
    // A box up, or a failed pass's report about to come, is read before the save question.
    if (m_failureToSay && ErrorMessage.isEmpty()) m_failureToSay = false;
    // The new-device dialog open: its registration is written when it closes, and the
    // read waits (a read then would also replace the data under the dialog).
    if (m_failureToSay || HostAsks(m_host.BoxShowing) || HostAsks(m_host.NewDeviceDialogOpen)) {
        QTimer::singleShot(50, this, [this] { ReconnectRead(); });
        return;
    }
    // The read replaces the data: changed data are offered for saving first.
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    StartRead();
}

void TRbzSession::StoreReadBlock(int n, const u8 *data)
{
    const bool reading = ReadRunning() && !m_passPause;
    if (m_checkingLink) {
        LinkChecked(n, data);
        return;
    }
    if (m_verifying) {
        VerifyBlock(n, data);
        return;
    }
    if (!reading) {
        // Outside a read only the jamming block is asked for.
        if (n != 14) return;
        if (SyncChecking) {
            // Synchronising (bit 3): the controller took the command whose acknowledgement was lost.
            SyncChecking = false;
            if (data[0] & 0x08) {
                SyncPending = SyncSent = false;
            } else if (SyncSentAt.isValid() && SyncSentAt.elapsed() <= SyncCheckMs) {
                SyncSent = false;  // it never got there: sent again
            } else {
                // Read too late to tell a command lost from a synchronisation over: not sent twice.
                SyncPending = SyncSent = false;
                LogLine(QStringLiteral("Synchronisation not confirmed: not sent again"));
            }
        }
        if (HostAsks(m_host.DeviceLogOn) && !RbzBlockHolds(n, data)) HostCall(m_host.AppendDeviceLog, 1);
        RbzStoreBlock(n, data);
        LogLine(QStringLiteral("addr: ") + IntToHexEven(std::uint32_t(RbzBlockOffset(n))));
        return;
    }
    // The exchange takes only the block asked for.
    if (n != RbzReadBlockNo) return;
    if (m_confirming) {
        ConfirmReadBlock(n, data);
        return;
    }
    if (n == 28) {
        RbzStoreBlock(n, data, false);
        IdentifierRead = ReadIdentifier(PanelImageRef, kRbzIdKind);
        SetTick(false);
        if (!CheckIdentifier()) {
            IdentifierRefused();
            return;
        }
        CommState = odczyt_;
        LinkIsOf();
    }
    if (n == 14 && HostAsks(m_host.DeviceLogOn) && !RbzBlockHolds(n, data)) HostCall(m_host.AppendDeviceLog, 1);
    RbzStoreBlock(n, data);
    LogLine(QStringLiteral("addr: ") + IntToHexEven(std::uint32_t(RbzBlockOffset(n))));
    if (!ReadRunning()) return;
    SerialPort->G1.Tag = SerialPort->G1.Position = RbzReadBlockNo * 14;
    ++RbzReadBlockNo;
    if (RbzReadBlockNo > RbzLastBlock && m_readSawDamage) {
        // The sum and the form of a reply cannot show every pair of faults in it (a byte
        // lost and one inserted): on a line that damaged replies, each block is read once
        // more and taken only when two readings agree.
        LogLine(QStringLiteral("Rd : damaged replies seen: every block read again"));
        m_confirming = true;
        m_confirmMisses = 0;
        RbzReadBlockNo = 0;
    }
    if (RbzReadBlockNo > RbzLastBlock) EndRead();
    else RbzReadBlock(RbzReadBlockNo);
}

void TRbzSession::ConfirmReadBlock(int n, const u8 *data)
{
    u8 was[8];
    for (int k = 0; k < 8; ++k)
        was[k] = n <= rbz::LastImageBlock ? PanelImageRef[std::size_t(8 * n + k)] : RbzNameByte(8 * (n - 81) + k, true);
    if (std::memcmp(was, data, 8) != 0) {
        // Two readings differ: the new one is kept and read once more.
        LogLine(QStringLiteral("Rd : %1 read again with other bytes").arg(IntToHexEven(std::uint32_t(n))));
        if (++m_confirmMisses > RbzRewriteBound) {
            LinkLost();
            return;
        }
        RbzStoreBlock(n, data);
        ++m_passSteps;
        RbzReadBlock(n);
        return;
    }
    ++RbzReadBlockNo;
    if (RbzReadBlockNo > RbzLastBlock) EndRead();
    else RbzReadBlock(RbzReadBlockNo);
}

void TRbzSession::EndRead()
{
    SerialPort->G1.Tag = SerialPort->G1.Position = SerialPort->G1.Max;
    SetTick(false);
    m_passPause = true;
    QTimer::singleShot(EndPauseMs, this, [this] {
        m_passPause = false;
        CommState = stop_;
        RbzReadBlockNo = RbzNoPass;
        DataReadDone = true;
        m_readOnUnknownLink = ControllerVersion.isEmpty();
        SetTick(true);
        HostCall(m_host.DataRead);
    });
}

void TRbzSession::IdentifierRefused()
{
    m_linkKnown = false;
    SerialPort->G1.Tag = SerialPort->G1.Position = 0;
    m_passPause = true;
    QTimer::singleShot(EndPauseMs, this, [this] {
        m_passPause = false;
        CommState = stop_;
        RbzReadBlockNo = RbzNoPass;
        RestoreBeforeRead(false);
        HostCall(m_host.Error, Tekst(txt::rbZlyIdentyfikator) + QStringLiteral("\r\r") + Tekst(txt::rbDalszaKomunikacja));
        HostCall(m_host.ShowData);
        SetTick(false);  // polling ends until the next command
    });
}

void TRbzSession::KeepBeforeRead()
{
    ImageBackup = PanelImage;
    ImageBackupRef = PanelImageRef;
    for (int i = 0; i < int(NamesBackup.size()); ++i) {
        NamesBackup[std::size_t(i)] = RbzNameByte(i);
        NamesBackupRef[std::size_t(i)] = RbzNameByte(i, true);
    }
}

void TRbzSession::RestoreBeforeRead(bool show)
{
    PanelImage = ImageBackup;
    PanelImageRef = ImageBackupRef;
    for (int i = 0; i < int(NamesBackup.size()); ++i) {
        RbzNameByte(i) = NamesBackup[std::size_t(i)];
        RbzNameByte(i, true) = NamesBackupRef[std::size_t(i)];
    }
    if (show) HostCall(m_host.ShowData);
}

bool TRbzSession::CheckIdentifier()
{
    const QString id = ReadIdentifier(PanelImageRef, kRbzIdKind);
    if (id == ReadIdentifier(PanelImage, kRbzIdKind)) return true;
    // The settings as read stay whatever file the user opens for that identifier.
    u8 kept[232];
    std::memcpy(kept, PanelImageRef.data(), 232);
    const TRbzHost::TFileChoice choice = m_host.ChooseDataFileOf ? m_host.ChooseDataFileOf(id) : TRbzHost::TFileChoice::None;
    if (choice == TRbzHost::TFileChoice::None) return false;
    // The file now open is what a failed read gives back.
    if (choice == TRbzHost::TFileChoice::Opened) KeepBeforeRead();
    std::memcpy(PanelImageRef.data(), kept, 232);
    std::memcpy(PanelImage.data(), kept, 232);
    return true;
}

// ---- passes ----------------------------------------------------------------------

void TRbzSession::StartRead()
{
    if (ReadRunning()) return;
    if (WriteRunning()) return;  // a read inside a write would lose what the write has not sent
    if (!PortRSReadyOrSay()) return;
    KeepBeforeRead();
    CommState = odczyt_;
    RbzLastBlock = 176;
    if (SerialPort) {
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 176 * 14;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 8;
    PassStarts();
    m_readSawDamage = m_confirming = false;
    m_readDropMark.reset();
    RbzReadBlockNo = 0;
    RbzReadBlock(0);
}

void TRbzSession::PassStarts()
{
    LinkTicks = 10;
    m_ticksWithoutProgress = 0;
}

void TRbzSession::StartWrite(bool quietWhenUnchanged)
{
    if (BusMode == 10) return;
    const QString refused = QStringLiteral("\r\r") + Tekst(txt::rbZapisNiemozliwy);
    if (IdentifierRead.isEmpty()) {
        HostCall(m_host.Error, Tekst(txt::rbNieOdczytano) + refused);
        return;
    }
    if (IdentifierRead != ReadIdentifier(PanelImageRef, kRbzIdKind) && IdentifierRead != ReadIdentifier(PanelImage, kRbzIdKind)) {
        HostCall(m_host.Error, Tekst(txt::rbZlyIdentyfikator) + refused);
        return;
    }
    if (WriteRunning() || ReadRunning()) return;
    if (!PortRSReadyOrSay()) return;
    ChangesOnly = true;
    RbzLastBlock = 176;
    bool any = false;
    for (int n = 0; n < rbz::BlockCount && !any; ++n) any = RbzBlockChanged(n);
    if (!any) {
        if (quietWhenUnchanged) return;
        if (!(m_host.Confirm && m_host.Confirm(Tekst(txt::rbNieZmieniono) + QStringLiteral("\r\r") + Tekst(txt::rbZapisacWszystko))))
            return;
        ChangesOnly = false;
    }
    CommState = zapis_;
    m_blocksWritten = 0;
    m_writeRequestSent = false;
    if (SerialPort) {
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 176;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 8;
    PassStarts();
    RbzWriteBlockNo = 0;
    if (!LinkKnown()) {
        // The link came back since the data were read or written: the controller that
        // answers is asked for its identifier before anything is written to it.
        m_checkingLink = true;
        RbzReadBlock(28);
        return;
    }
    BeginWrite();
}

bool TRbzSession::LinkKnown() const { return m_linkKnown && SerialPort && m_linkOpens == SerialPort->Opens(); }

void TRbzSession::LinkIsOf()
{
    m_linkKnown = SerialPort != nullptr;
    m_linkOpens = SerialPort ? SerialPort->Opens() : 0;
}

void TRbzSession::LinkChecked(int n, const u8 *data)
{
    if (n != 28 || !WriteRunning()) return;
    m_checkingLink = false;
    ++m_passSteps;
    TPanelImage answered = PanelImage;
    std::memcpy(answered.data() + 224, data, 8);
    const QString id = ReadIdentifier(answered, kRbzIdKind);
    if (id == IdentifierRead) {
        LinkIsOf();
        BeginWrite();
        return;
    }
    // Another controller: nothing is written, the data stay as they are.
    RbzWriteBlockNo = RbzNoPass;
    CommState = stop_;
    SerialPort->G1.Tag = SerialPort->G1.Position = 0;
    QString text = Tekst(txt::rbInnyKontroler);
    const QStringList names = m_host.DataFilesOf ? m_host.DataFilesOf(id) : QStringList();
    if (!names.isEmpty()) text += QStringLiteral("\r\r") + Tekst(txt::rbJegoDane) + names.join(QStringLiteral(", "));
    HostCall(m_host.Error, text + QStringLiteral("\r\r") + Tekst(txt::rbZapisNiemozliwy));
    SetTick(true);
}

void TRbzSession::VerifyBlock(int n, const u8 *data)
{
    if (!WriteRunning() || m_rewriteBlock >= 0 || m_verifyIndex >= m_verifyBlocks.size() || n != m_verifyBlocks.at(m_verifyIndex))
        return;
    u8 sent[8];
    RbzBlockBytes(n, sent);
    ++m_passSteps;
    if (std::memcmp(sent, data, 8) == 0) {
        if (++m_verifyIndex >= m_verifyBlocks.size()) EndWrite();
        else RbzReadBlock(m_verifyBlocks.at(m_verifyIndex));
        return;
    }
    LogLine(QStringLiteral("Wr : %1 read back other bytes").arg(IntToHexEven(std::uint32_t(n))));
    if (++m_rewrites > RbzRewriteBound) {
        // The controller keeps other bytes than those written: the write fails.
        LinkLost();
        return;
    }
    m_rewriteBlock = n;
    SendWriteBlock(n);
}

void TRbzSession::BeginWrite()
{
    m_blocksWritten = 0;
    m_writeRequestSent = false;
    m_verifying = false;
    m_verifyBlocks.clear();
    m_rewriteBlock = -1;
    // Everything written: the controller synchronises once the pass has ended.
    if (!ChangesOnly) AskSync();
    for (int i = 232; i < 240; ++i) PanelImageRef[i] = 0;
    PassStarts();
    RbzWriteBlockNo = 0;
    SendWriteBlock(0);
}

void TRbzSession::WriteAck(int a)
{
    if (m_verifying) {
        // A block written again: read back once more.
        if (a != m_rewriteBlock) return;
        m_rewriteBlock = -1;
        ++m_passSteps;
        RbzReadBlock(m_verifyBlocks.at(m_verifyIndex));
        return;
    }
    // The exchange takes only the acknowledgement of the block sent.
    if (a != RbzWriteBlockNo) return;
    ++m_blocksWritten;
    if (!m_verifyBlocks.contains(a)) m_verifyBlocks << a;
    if (a == 28) {
        IdentifierRead = ReadIdentifier(PanelImage, kRbzIdKind);
        LinkIsOf();
        HostCall(m_host.ShowIdentifier);
    }
    // Block 29 goes with every write, also when it equals its reference.
    do
        ++RbzWriteBlockNo;
    while (RbzWriteBlockNo <= RbzLastBlock && ChangesOnly && RbzWriteBlockNo != 29 && !RbzBlockChanged(RbzWriteBlockNo));
    SerialPort->G1.Tag = SerialPort->G1.Position = std::min<int>(RbzWriteBlockNo, SerialPort->G1.Max);
    // Only the block sent is written: an answer for another one leaves its reference.
    RbzBlockToReference(a);
    if (RbzWriteBlockNo <= RbzLastBlock) SendWriteBlock(RbzWriteBlockNo);
    else EndWrite();
}

void TRbzSession::SendWriteBlock(int n)
{
    m_writeRequestSent = true;
    RbzWriteBlock(n);
}

void TRbzSession::UnaskedWriteAck(int block)
{
    if (!WriteRunning() || m_passPause || block >= rbz::BlockCount) return;
    LogLine(QStringLiteral("Wr : %1 acknowledged unasked: read back").arg(IntToHexEven(std::uint32_t(block))));
    // Part of the controller is written; the block is read back and written again where it differs.
    ++m_blocksWritten;
    if (!m_verifyBlocks.contains(block)) m_verifyBlocks << block;
}

void TRbzSession::EndWrite()
{
    // Every block written is read back: a frame the controller took with its sum holding
    // may still carry other bytes (two changes that leave the sum as it was).
    if (!m_verifying && !m_verifyBlocks.isEmpty()) {
        m_verifying = true;
        m_verifyIndex = 0;
        m_rewriteBlock = -1;
        m_rewrites = 0;
        ++m_passSteps;
        RbzReadBlock(m_verifyBlocks.first());
        return;
    }
    m_verifying = false;
    m_verifyBlocks.clear();
    SerialPort->G1.Tag = SerialPort->G1.Position = SerialPort->G1.Max;
    HostCall(m_host.ShowDevices);
    SetTick(false);
    m_passPause = true;
    QTimer::singleShot(EndPauseMs, this, [this] {
        m_passPause = false;
        CommState = stop_;
        RbzWriteBlockNo = RbzNoPass;
        SetTick(true);
        HostCall(m_host.DataWritten);
    });
}

void TRbzSession::Stop()
{
    // A read cut short leaves no mix of the controller's blocks and the old data.
    if (ReadRunning() && !m_passPause) RestoreBeforeRead();
    m_checkingLink = m_verifying = m_confirming = false;
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
    CommState = stop_;
    SetTick(true);
}
