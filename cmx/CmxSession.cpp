#include "cmx/CmxSession.h"
#include <algorithm>
#include <QPointer>
#include "cmx/CmxLink.h"
#include "cmx/CmxRules.h"
#include "comm/CommHost.h"
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"

TCmxTick::TCmxTick(int interval) : m_interval(interval)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer) OnTimer();
    });
    Update();
}

void TCmxTick::SetEnabled(bool e)
{
    if (e == m_enabled) return;
    m_enabled = e;
    Update();
}

void TCmxTick::SetInterval(int ms)
{
    m_interval = ms;
    Update();
}

void TCmxTick::Update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0) m_timer.start(m_interval);
}

TCmxSession::TCmxSession() : m_tick(TickMs)
{
    m_tick.OnTimer = [this] { Timer1Timer(); };
    m_endPause.setSingleShot(true);
    m_endPause.setTimerType(Qt::PreciseTimer);
    m_quietWait.setSingleShot(true);
    m_quietWait.setTimerType(Qt::PreciseTimer);
    connect(&m_quietWait, &QTimer::timeout, this, [this] { QuietWaitTimer(); });
    m_clock.start();
    connect(&m_endPause, &QTimer::timeout, this, [this] { EndTransfer(); });
    CmxLinkExchange().GiveUp();
    if (SerialPort) {
        TLinkRouteHandler h;
        h.Active = [this] { return Running(); };
        h.Run = [this](const QByteArray &) { ReceiveFrames(); };
        SerialPort->SetRoute(TLinkRoute::ModuleWindow, h);
        s_routeHolder = this;
        connect(SerialPort, &TSerialPort::Written, this, [this](const QByteArray &b) { FrameWritten(b); });
    }
}

TCmxSession::~TCmxSession()
{
    m_endPause.stop();
    m_quietWait.stop();
    DropRoute();
}

// Only the session that took the route last drops it, never one ended after it was taken anew.
void TCmxSession::DropRoute()
{
    if (s_routeHolder != this) return;
    s_routeHolder = nullptr;
    if (SerialPort) SerialPort->ClearRoute(TLinkRoute::ModuleWindow);
}

void TCmxSession::GiveUpLink() { CmxLinkExchange().GiveUp(); }

// The route is dropped, and a transfer ends with the session: the main window's commands
// are free again.
void TCmxSession::Release()
{
    DropRoute();
    if (ReadBlock >= 0 || WriteBlock >= 0) {
        ReadBlock = WriteBlock = -1;
        EndWriteState();
        CommState = stop_;
    }
}

bool TCmxSession::Running() const { return IsCmx(DeviceType) && (!Host.Running || Host.Running()); }

bool TCmxSession::DataMatchesModule() const
{
    // A module forgotten after it was identified leaves its family's layout applied:
    // data of another family are not shown through it.
    // An unsupported module is never applied: it counts as none.
    if (ModuleVersion.isEmpty() || !CmxVersionSupported(ModuleVersion))
        return DataVersion.isEmpty() || CmxFamilyOf(DataVersion) == CmxCurrentFamily;
    return ModuleVersion == DataVersion;
}

std::uint8_t TCmxSession::ModuleEngine() const
{
    return ModuleIdentification.size() >= 49 ? std::uint8_t(ModuleIdentification.at(48).unicode()) : std::uint8_t(12);
}

void TCmxSession::ShowModuleStatus()
{
    TCmxStatusText s;
    if (ModuleVersion.isEmpty()) {
        s.Text = Tekst(txt::cxModul) + Tekst(txt::cxGsm) + Tekst(txt::cxBrakPolaczenia) + QLatin1Char(' ');
    } else if (!LoggedIn) {
        s.State = TCmxLinkShown::LoggingIn;
        s.Text = CmxModuleCaption(ModuleVersion) + QStringLiteral(" - ") +
                 (CmxVersionSupported(ModuleVersion) ? Tekst(txt::cxSprawdzamHaslo) : Tekst(txt::cxNieObsluguje)) +
                 QLatin1Char(' ');
    } else {
        s.State = TCmxLinkShown::LoggedIn;
        if (ModuleIdentification.size() > 48) {
            s.Text = CmxModuleCaption(ModuleVersion) + QLatin1Char(' ') + ModuleIdentification.mid(4, 11).trimmed() +
                     QStringLiteral(" (") + CmxEngineName(std::uint8_t(ModuleIdentification.at(48).unicode())) +
                     QStringLiteral(") - ") + Tekst(txt::cxPolaczony) + QLatin1Char(' ');
            s.Hint = ModuleIdentification.mid(16, 32).trimmed();
        } else {
            s.Text = CmxModuleCaption(ModuleVersion) + QStringLiteral(" - ") + Tekst(txt::cxPolaczony) + QLatin1Char(' ');
        }
    }
    if (Host.StatusText) Host.StatusText(s);
}

QList<bool> TCmxSession::BlockSecrets(int block, int first) const
{
    QList<bool> m(first + CmxBlockSize, false);
    if (block < 0) return m;
    for (int i = 0; i < CmxBlockSize; ++i) m[first + i] = CmxSecretByte(block * CmxBlockSize + i);
    return m;
}

void TCmxSession::CmxStartPolling()
{
    m_tick.SetEnabled(false);
    m_tick.SetInterval(TickMs);
    m_tick.SetEnabled(true);
}

void TCmxSession::AskBlockAgainUncounted()
{
    const int sends = m_sends;
    CmxSendReadBlock(ReadBlock);
    m_sends = sends;
}

void TCmxSession::SendOrderMark()
{
    // The module answers in order: once the status asked now is answered, every answer of
    // the requests before it has come (or never will), and the block asked after it is
    // answered by the next block answer.
    CmxStopPolling();
    m_orderMark = true;
    const QByteArray p(1, char(CmxStatus));
    CmxBuildFrame(p);
    SendBlockFrame(CmxExchange(p));
    CmxStartPolling();
}

void TCmxSession::CmxSendReadBlock(int block)
{
    CmxStopPolling();
    const int a = block * CmxBlockSize;
    QByteArray p;
    p += char(CmxReadBlockCmd);
    p += char((a >> 8) & 0xFF);
    p += char(a & 0xFF);
    CmxBuildFrame(p);
    m_orderMark = false;
    if (block == m_sentBlock) {
        ++m_sends;
    } else {
        m_sentBlock = block;
        m_sends = 1;
    }
    TExchange x = CmxExchange(p);
    // The answer names no block: one that carries the bytes of a block read before in this
    // pass may be that block's doubled or late answer. It is taken only from the request
    // asked after the order mark's answer: every earlier answer has come by then.
    x.Confirms = [self = QPointer<TCmxSession>(this), block](int, const QByteArray &frame) {
        if (!self) return true;
        const QByteArray bytes = CmxParseFrame(frame.left(frame.size() - 2)).Payload.mid(1);
        if (!self->RecentBlock(bytes)) return true;
        if (self->m_suspectBlock == block && self->m_suspectAsked) return true;
        LogLine(QStringLiteral("Rx RD: the bytes of a block read before, asked again after the status"));
        self->m_suspectBlock = block;
        self->m_suspectAsked = false;
        self->m_reask = true;
        return false;
    };
    SendBlockFrame(x);
    LogLine(QStringLiteral("Rd : ") + IntToHexEven(std::uint32_t(a)) + QLatin1Char('?'));
    CmxStartPolling();
}

void TCmxSession::CmxSendWriteBlock(int block)
{
    CmxStopPolling();
    const int a = block * CmxBlockSize;
    QByteArray p;
    p += char(CmxWriteBlockCmd);
    p += char((a >> 8) & 0xFF);
    p += char(a & 0xFF);
    for (int i = 0; i < CmxBlockSize; ++i) p += char(PanelImage[WriteBlock * CmxBlockSize + i]);
    const QList<bool> secret = BlockSecrets(WriteBlock, 3);
    CmxBuildFrame(p, secret);
    if (block == m_sentBlock) ++m_sends;
    else {
        m_sentBlock = block;
        m_sends = 1;
    }
    // Sent again after a time-out: the same bytes to the same place, safe to repeat.
    SendBlockFrame(CmxExchange(p, secret));
    CmxStartPolling();
}

void TCmxSession::SendBlockFrame(const TExchange &x)
{
    m_unwritten = x.Request;
    CmxLinkExchange().Send(x);
}

bool TCmxSession::RecentBlock(const QByteArray &bytes)
{
    // Every block of the pass: a late answer may come long after its block.
    return std::any_of(m_recent.begin(), m_recent.end(), [&bytes](const auto &r) { return r.first == bytes; });
}

void TCmxSession::LetLineQuiet()
{
    // The other answers to a block asked more than once name no block either: the next
    // block is asked once no frame has begun for the quiet time.
    CmxStopPolling();
    m_twinWait = true;
    m_lastFrameMs = m_quietSinceMs = m_clock.elapsed();
    m_quietWait.start(QuietBeforeNextMs);
}

void TCmxSession::QuietWaitTimer()
{
    if (!m_twinWait || (ReadBlock < 0 && WriteBlock < 0)) return;
    ReceiveFrames();
    const qint64 left = m_lastFrameMs + QuietBeforeNextMs - m_clock.elapsed();
    if (left > 0 && m_clock.elapsed() - m_quietSinceMs >= qint64(QuietWaitsAtMost) * QuietBeforeNextMs) {
        // A line that never goes quiet answers no block.
        LogLine(QStringLiteral("Rx: the line never quiet before the next block"));
        m_twinWait = false;
        AbandonTransfer();
        CmxStartPolling();
        return;
    }
    if (left > 0) {
        m_quietWait.start(int(left));
        return;
    }
    m_twinWait = false;
    BlockDone(ReadBlock >= 0);
}

void TCmxSession::FrameWritten(const QByteArray &bytes)
{
    // Answers are looked for from the last request's last byte on.
    if (const int at = int(bytes.lastIndexOf('$')); at >= 0 && bytes.size() >= at + 3 && SerialPort) {
        const int hi = HexDigit(char16_t(std::uint8_t(bytes[at + 1]))), lo = HexDigit(char16_t(std::uint8_t(bytes[at + 2])));
        m_lastRequest = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        m_answerMark = SerialPort->Received();
        m_answerAwaited = false;
    }
    // The answer's time runs from our request's last byte on the line: the interval
    // restarts once the port has written it, plus the line time of its characters. This
    // holds for every request (identify, log-in and status asked again at the next tick too).
    QByteArray request;
    if (!m_unwritten.isEmpty() && bytes.endsWith(m_unwritten)) {
        request = m_unwritten;
        m_unwritten.clear();
        if (ReadBlock < 0 && WriteBlock < 0) return;
    } else if (const int at = int(bytes.lastIndexOf('$')); at >= 0 && bytes.endsWith("\r\n")) {
        request = bytes.mid(at);
        // A poll from the tick (or a command); the end pause keeps its own time.
        if (ReadBlock >= 0 || WriteBlock >= 0 || m_endPause.isActive() || !m_tick.Enabled()) return;
    } else {
        return;
    }
    const int lineMs = int((qint64(request.size()) * 10 * 1000 + BaudRates[ModuleBaudIndex % 13] - 1) /
                           BaudRates[ModuleBaudIndex % 13]);
    m_tick.SetEnabled(false);
    m_tick.SetInterval(TickMs + lineMs);
    m_tick.SetEnabled(true);
}

void TCmxSession::ResetBlockState()
{
    m_sentBlock = -1;
    m_sends = 0;
    m_twinWait = false;
    m_quietWait.stop();
    m_recent.clear();
    m_suspectBlock = -1;
    m_suspectAsked = false;
    m_orderMark = false;
    m_reask = false;
    m_expiries = 0;
    m_unwritten.clear();
    CmxLinkExchange().GiveUp();
}

int TCmxSession::AnswerRestMs()
{
    // Only a "$" since the request's last byte, and what follows while it can still be an
    // answer to that request, count; awaited once, for the rest's line time.
    if (!SerialPort || m_answerAwaited || m_lastRequest < 0) return -1;
    const int rest = CmxAnswerRest(SerialPort->ArrivedSince(m_answerMark), std::uint8_t(m_lastRequest));
    return rest < 0 ? -1 : BegunAnswerWaitMs(SerialPort->Comm(), rest);
}

namespace {
bool WholeFrameIn(const QByteArray &in)
{
    for (int at = int(in.indexOf('$')); at >= 0; at = int(in.indexOf('$', at + 1))) {
        const int end = int(in.indexOf("\r\n", at));
        if (end < 0) return false;
        if (CmxParseFrame(in.mid(at, end - at)).Ok) return true;
    }
    return false;
}
}

void TCmxSession::ReceiveFrames()
{
    // During the pause that ends a transfer the bytes wait in the ring.
    if (!SerialPort || m_endPause.isActive() || m_inReceive) return;
    m_inReceive = true;
    struct TClear {
        bool &f;
        ~TClear() { f = false; }
    } clear{m_inReceive};
    TSerialPort &port = *SerialPort;
    TExchangeLink &link = CmxLinkExchange();
    if (m_twinWait) {
        // The line is let quiet: what comes answers none of the next block's requests.
        if (Unread(port).contains('$')) {
            LogLine(QStringLiteral("Rx: late answer dropped, the line let quiet before the next block"));
            m_lastFrameMs = m_clock.elapsed();
        }
        link.Take();
        port.DropAll();
        return;
    }
    // A whole frame after the request, whoever's answer it is, shows the module at this speed.
    if (WholeFrameIn(Unread(port))) SilentTicks = 0;
    m_reask = false;
    const TAnswerScan r = link.Take([self = QPointer<TCmxSession>(this)] {
        if (self) self->ReceiveFrames();
    });
    if (r.Kind != TAnswerScan::Taken) {
        // A block's answer with the bytes of one read before was dropped: the order mark,
        // then the block asked again.
        if (m_reask && ReadBlock >= 0 && link.Awaiting()) {
            link.GiveUp();
            SendOrderMark();
        }
        return;
    }
    QByteArray frame = r.Frame;
    frame.chop(2);
    const TCmxRxFrame f = CmxParseFrame(frame);
    if (!f.Ok || f.Payload.isEmpty()) return;
    if (m_orderMark) {
        // Every answer before the mark's has come: the block is asked again, and its next
        // answer is its own.
        LogLine(QStringLiteral("Rx OK: status, the block asked again"));
        m_expiries = 0;
        m_suspectAsked = true;
        AskBlockAgainUncounted();
        return;
    }
    QList<bool> secret;
    if (std::uint8_t(f.Payload[0]) == 0x83 && ReadBlock >= 0) {
        secret = BlockSecrets(ReadBlock, 1);
    }
    QList<bool> frameSecret(frame.size() + 2, false);
    bool any = false;
    for (int i = 0; i < f.Payload.size(); ++i)
        if (secret.value(i)) {
            frameSecret[1 + 2 * i] = frameSecret[2 + 2 * i] = true;
            any = true;
        }
    if (any) frameSecret[frame.size() - 2] = frameSecret[frame.size() - 1] = true;
    LogLine(QStringLiteral("Rx OK: ") + CmxMaskedDump(frame + "\r\n", frameSecret));
    LogLine(QStringLiteral("Rx OK: ") + CmxMaskedDump(f.Payload, secret));
    HandleReply(f.Payload, int(f.Payload.size()));
}

void TCmxSession::HandleReply(const QByteArray &payload, int count)
{
    SilentTicks = 0;
    if (count < 1 || payload.size() < count) return;
    auto at = [&payload](int i) { return std::uint8_t(payload[i]); };
    switch (at(0)) {
    case 0x80: {
        if (count < 5) return;  // too short: a sign of life only
        const QString was = ModuleVersion;
        ModuleVersion = QString::fromLatin1(payload.mid(1, 4));
        if (was != ModuleVersion) m_statusAsked = false;
        if (count == 50) ModuleIdentification = QString::fromLatin1(payload.mid(1, 49));
        // An unsupported version is shown once and never applied. The layout applied already
        // (every answer while the log-in is refused) changes nothing the page shows: the page
        // is not filled again under the user's keys.
        const bool applies = CmxVersionSupported(ModuleVersion) && Host.ApplyVersion && Host.ApplyVersion(ModuleVersion);
        // The log-in count starts at an identification; the twin answer of an identification
        // asked twice (the first answer came late) finds the same module and leaves it running.
        if (LoginCountdown < 5 && was != ModuleVersion) LoginCountdown = 5;
        ShowModuleStatus();
        ShowData(applies);
        break;
    }
    case 0x81:
    case 0xFF:
        // Log-in requests go only to an identified module: with none known this is the late
        // answer for the module forgotten at a speed change, which is identified and asked again.
        if (ModuleVersion.isEmpty()) {
            LogLine(QStringLiteral("Rx: log-in answer with no module identified, ignored"));
            return;
        }
        LoginCountdown = 10;
        if (!LoggedIn) {
            LoggedIn = true;
            ShowModuleStatus();
            AutomaticRead();
        }
        break;
    case 0x82:
        LoggedIn = false;
        break;
    case 0x83:
        LogLine(QStringLiteral("Rx RD: ") + IntToHexEven(std::uint32_t(std::abs(ReadBlock))));
        if (ReadBlock < 0 || count < 1 + CmxBlockSize || m_endPause.isActive()) return;
        {
            const QByteArray bytes = payload.mid(1, CmxBlockSize);
            m_expiries = 0;
            if (m_verifying) {
                // A written block read back: the reference is what the module holds; a block
                // that differs (its acknowledgement was another's) is written again.
                m_differ.removeAll(ReadBlock);
                bool same = true;
                for (int i = 0; i < CmxBlockSize; ++i) {
                    PanelImageRef[ReadBlock * CmxBlockSize + i] = at(1 + i);
                    same = same && PanelImage[ReadBlock * CmxBlockSize + i] == at(1 + i);
                }
                if (!same) {
                    LogLine(QStringLiteral("Wr : ") + IntToHexEven(std::uint32_t(ReadBlock * CmxBlockSize)) +
                            QStringLiteral(" read back other than written"));
                    m_differ << ReadBlock;
                }
            } else {
                for (int i = 0; i < CmxBlockSize; ++i) {
                    PanelImage[ReadBlock * CmxBlockSize + i] = at(1 + i);
                    PanelImageRef[ReadBlock * CmxBlockSize + i] = at(1 + i);
                }
            }
            m_recent.append({bytes, m_clock.elapsed()});
            // Asked for more than once: its other answers come before the next block is asked.
            if (m_sends > 1) LetLineQuiet();
            else BlockDone(true);
        }
        break;
    case 0x84:
        if (WriteBlock < 0 || m_verifying || m_endPause.isActive() || m_twinWait) return;
        m_expiries = 0;
        for (int i = 0; i < CmxBlockSize; ++i)
            PanelImageRef[WriteBlock * CmxBlockSize + i] = PanelImage[WriteBlock * CmxBlockSize + i];
        // The acknowledgements name no block: after a block sent more than once the line is
        // let quiet, so that none of them is counted for the next.
        if (m_sends > 1) LetLineQuiet();
        else BlockDone(false);
        break;
    case 0x85:
        if (count < 4) return;
        if (!StatusAnswersThisModule()) {
            LogLine(QStringLiteral("Rx: status not asked of this module, ignored"));
            return;
        }
        LoggedIn = true;
        if (Host.Lamps) Host.Lamps(payload);
        LoginCountdown = 10;
        break;
    case 0x8D:
        if (count < 29) return;
        if (!StatusAnswersThisModule()) {
            LogLine(QStringLiteral("Rx: status not asked of this module, ignored"));
            return;
        }
        LoggedIn = true;
        if (Host.ExtLamps) Host.ExtLamps(payload);
        LoginCountdown = 10;
        break;
    default:
        break;
    }
}

void TCmxSession::BlockDone(bool reading)
{
    CmxStopPolling();
    m_twinWait = false;
    m_quietWait.stop();
    static TProgressGauge noGauge;
    TProgressGauge &g = SerialPort ? SerialPort->G1 : noGauge;
    if (WriteBlock >= 0) {
        // A write: the blocks of its pass, then each of them read back.
        if (++m_writeAt < m_writeList.size()) {
            const int next = m_writeList[m_writeAt];
            if (m_verifying) {
                ReadBlock = next;
                CmxSendReadBlock(next);
            } else {
                CommState = zapis_;
                g.Position = WriteBlock * 7;
                g.Tag = g.Position;
                WriteBlock = next;
                CmxSendWriteBlock(next);
            }
            return;
        }
        if (!m_verifying) StartVerify();
        else VerifyDone();
        return;
    }
    int &block = ReadBlock;
    if (block < CmxLastBlock) {
        CommState = reading ? odczyt_ : zapis_;
        g.Position = block * (reading ? 37 : 7);
        g.Tag = g.Position;
        ++block;
        if (reading) CmxSendReadBlock(block);
        else CmxSendWriteBlock(block);
        return;
    }
    DataVersion = ModuleVersion;
    g.Position = g.Max;
    g.Tag = g.Max;
    if (SerialPort) SerialPort->UpdateStatus();
    m_endPause.start(EndPauseMs);
}

void TCmxSession::StartVerify()
{
    // The acknowledgements name no block: one may be another block's doubled answer while
    // this block's frame never reached the module. The write is done only once every block
    // reads back as written (the answers carry the bytes).
    LogLine(QStringLiteral("Wr : blocks read back"));
    // The blocks read back before in this write stay recent: a late answer of one of them is
    // never taken for another.
    const auto recent = m_recent;
    ResetBlockState();
    m_recent = recent;
    m_verifying = true;
    m_differ.clear();
    m_writeAt = 0;
    ReadBlock = m_writeList.value(0);
    CmxSendReadBlock(ReadBlock);
}

void TCmxSession::VerifyDone()
{
    if (m_differ.isEmpty()) {
        ReadBlock = -1;
        m_verifying = false;
        static TProgressGauge noGauge;
        TProgressGauge &g = SerialPort ? SerialPort->G1 : noGauge;
        DataVersion = ModuleVersion;
        g.Position = g.Max;
        g.Tag = g.Max;
        if (SerialPort) SerialPort->UpdateStatus();
        m_endPause.start(EndPauseMs);
        return;
    }
    if (m_writePasses >= WritePassesAtMost) {
        LogLine(QStringLiteral("Wr : blocks still other than written, write abandoned"));
        AbandonTransfer();
        return;
    }
    // The blocks that differ written again (the same bytes to the same place), then read back.
    ++m_writePasses;
    m_writeList = m_differ;
    m_differ.clear();
    m_writeAt = 0;
    m_verifying = false;
    ReadBlock = -1;
    const auto recent = m_recent;
    ResetBlockState();
    m_recent = recent;
    WriteBlock = m_writeList.first();
    CmxSendWriteBlock(WriteBlock);
}

void TCmxSession::EndTransfer()
{
    const bool reading = ReadBlock >= 0 && WriteBlock < 0;
    CommState = stop_;
    ReadBlock = -1;
    WriteBlock = -1;
    EndWriteState();
    if (reading) {
        DataReadDone = true;
        // Data just read are no unsaved work: the module holds them.
        NoteDataUnchanged();
    }
    ResetBlockState();
    CmxStartPolling();
    ShowData(true);
    // Bytes that came during the pause.
    if (SerialPort && SerialPort->Available() > 0) ReceiveFrames();
}

void TCmxSession::AutomaticRead()
{
    if (!CurrentUserHas(urReadData) || ReadBlock >= 0 || WriteBlock >= 0 || m_endPause.isActive()) return;
    // Data changed since they were read, opened or saved are offered for saving before the
    // read replaces them; data as read from a module are no unsaved work.
    if (CurrentDataChangedSinceNote()) {
        CmxStopPolling();
        const TSaveAnswer a = AskSaveChanges(DataFileName);
        CmxStartPolling();
        if (a == TSaveAnswer::Cancel) return;
    }
    StartRead();
}

void TCmxSession::Timer1Timer()
{
    // The session runs only while its host lets it (the editor shows) and for the module.
    if (!Running()) return;
    if (Host.Ticked) Host.Ticked();
    if (m_tick.Interval() != TickMs) m_tick.SetInterval(TickMs);
    // An answer that has begun to arrive is awaited for its rest, once, not asked for again.
    if (const int restMs = AnswerRestMs(); restMs >= 0) {
        m_answerAwaited = true;
        LogLine(QStringLiteral("Answer arriving"));
        m_tick.SetEnabled(false);
        m_tick.SetInterval(restMs);
        m_tick.SetEnabled(true);
        return;
    }

    // A request not yet written has had no time: its write starts the tick again.
    if (CmxLinkExchange().Awaiting() && SerialPort && SerialPort->RequestWaiting()) return;
    // The request's time is out: a late answer to it belongs to no request.
    bool expired = false;
    if (CmxLinkExchange().Awaiting()) {
        CmxLinkExchange().GiveUp();
        if (m_twinWait) return;
        expired = true;
    }
    // The line is let quiet before the next block: its own timer goes on.
    if (m_twinWait && (ReadBlock >= 0 || WriteBlock >= 0)) return;

    TPortRecord *rs = SessionHost().PortRS ? SessionHost().PortRS() : nullptr;
    if (rs && rs->Open) {
        if (SilentTicks > 2) {
            if (ModuleBaudIndex == 4) ModuleBaudIndex = 5;
            else if (ModuleBaudIndex == 5) ModuleBaudIndex = 6;
            else if (ModuleBaudIndex == 6) ModuleBaudIndex = 4;
            SessionHost().OpenPort(*rs, false);
            // What came in at the old speed answers nothing of the search at the new one.
            if (SerialPort) {
                SerialPort->Comm().PurgeRx();
                SerialPort->DropAll();
            }
            SilentTicks = 0;
        }
        ++SilentTicks;
    }

    // A transfer whose module is gone (forgotten at a speed change) ends here: what another
    // module would answer never joins it.
    if ((ReadBlock >= 0 || WriteBlock >= 0) && !m_endPause.isActive() && ModuleVersion != m_transferModule)
        AbandonTransfer();
    // Answers that are dropped (another block's, a status, a twin) show the module at this
    // speed but move no transfer on: so many time-outs in a row without a block end it.
    if (expired && (ReadBlock >= 0 || WriteBlock >= 0) && !m_endPause.isActive() && ++m_expiries >= ExpiriesAtMost) {
        LogLine(QStringLiteral("Time out: no block answer"));
        AbandonTransfer();
    }

    if (m_identifyAsked && ReadBlock < 0 && WriteBlock < 0) {
        // The identify button's request, once the request it waited for is done.
        m_identifyAsked = false;
        if (ModuleVersion.isEmpty()) m_statusAsked = false;
        CmxSendIdentify();
    } else if (ModuleVersion.isEmpty()) {
        m_statusAsked = false;
        CmxSendIdentify();
    } else if (!CmxVersionSupported(ModuleVersion)) {
        ModuleVersion.clear();
        ModuleIdentification.clear();
        return;
    } else if (!LoggedIn && LoginCountdown == 0) {
        // Five log-in requests from the identification: then the module is identified again.
        ModuleVersion.clear();
        ModuleIdentification.clear();
        if (ReadBlock >= 0 || WriteBlock >= 0) AbandonTransfer();
        CmxSendIdentify();
    } else if (!LoggedIn) {
        if (LoginCountdown >= 1 && LoginCountdown <= 5) --LoginCountdown;
        CmxSendLogin(ModuleVersion);
    } else if (ReadBlock >= 0 && m_orderMark) {
        SendOrderMark();
    } else if (ReadBlock >= 0) {
        CmxSendReadBlock(ReadBlock);
    } else if (WriteBlock >= 0) {
        CmxSendWriteBlock(WriteBlock);
    } else {
        CmxSendStatus(ModuleVersion);
        m_statusAsked = true;
        if (LoginCountdown > 5) --LoginCountdown;
        else LoggedIn = false;
    }
    ShowModuleStatus();
    // A module forgotten (or found) changes whether the data may be shown.
    ShowData(false);
    LogLine(QStringLiteral("Time out"));
}

void TCmxSession::StartRead()
{
    // Refused while any transfer runs.
    if (!LoggedIn || ReadBlock != -1 || WriteBlock != -1 || m_endPause.isActive()) return;
    CommState = odczyt_;
    if (SerialPort) {
        SerialPort->G1.Position = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = (CmxLastBlock + 1) * 37;
    }
    ReadBlock = 0;
    ResetBlockState();
    EndWriteState();
    m_identifyAsked = false;
    m_imageBefore = PanelImage;
    m_refBefore = PanelImageRef;
    m_transferModule = ModuleVersion;
    CmxSendReadBlock(0);
}

void TCmxSession::StartWrite()
{
    if (!LoggedIn || WriteBlock != -1 || ReadBlock != -1 || m_endPause.isActive()) return;
    if (!DataMatchesModule()) {
        if (Host.Box)
            Host.Box(Tekst(txt::cxWersjaDanychRozni) + QLatin1Char('\r') + QStringLiteral("(CMX") + DataVersion +
                            QStringLiteral(" - CMX") + ModuleVersion + QStringLiteral(")") + QLatin1Char('\r') +
                            Tekst(txt::cxZapisNiemozliwy),
                     TCmxBox::Refusal);
        return;
    }
    CommState = zapis_;
    if (SerialPort) {
        SerialPort->G1.Position = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = (CmxLastBlock + 1) * 7;
    }
    WriteBlock = 0;
    ResetBlockState();
    EndWriteState();
    m_identifyAsked = false;
    // Blocks 0 to the last, each read back once written.
    for (int b = 0; b <= CmxLastBlock; ++b) m_writeList << b;
    m_writePasses = 1;
    m_transferModule = ModuleVersion;
    CmxSendWriteBlock(0);
}

void TCmxSession::Stop()
{
    const bool pausing = m_endPause.isActive();
    m_endPause.stop();
    ReadBlock = -1;
    WriteBlock = -1;
    ResetBlockState();
    EndWriteState();
    CommState = stop_;
    CmxStartPolling();
    if (pausing) ShowData(true);
}

void TCmxSession::AbandonTransfer()
{
    // The module of the transfer is lost: a read leaves the images as they were before it;
    // of a write the module kept what it acknowledged.
    const bool reading = ReadBlock >= 0 && WriteBlock < 0;
    LogLine(reading ? QStringLiteral("Rd : module lost, read abandoned") : QStringLiteral("Wr : module lost, write abandoned"));
    if (reading) {
        PanelImage = m_imageBefore;
        PanelImageRef = m_refBefore;
    }
    // A write stopped after its first block frame went out may have left part of the module written.
    const bool partly = WriteBlock >= 0 && (m_writeAt > 0 || m_writePasses > 1 || m_verifying || m_sends > 0);
    ReadBlock = -1;
    WriteBlock = -1;
    ResetBlockState();
    EndWriteState();
    CommState = stop_;
    if (SerialPort) SerialPort->UpdateStatus();
    QString text = Tekst(txt::txNieOdpowiada);
    if (partly) text += QLatin1Char('\r') + Tekst(txt::cxZapisCzesciowy);
    if (Host.Box) Host.Box(text, TCmxBox::Deferred);
    ShowData(true);
}

void TCmxSession::Identify()
{
    // Refused while a transfer runs, as Read and Write are. A request still awaited is never
    // replaced: the identification goes at the next tick, in place of the poll.
    if (ReadBlock != -1 || WriteBlock != -1 || m_endPause.isActive()) return;
    if (CmxLinkExchange().Awaiting()) {
        m_identifyAsked = true;
        return;
    }
    CmxSendIdentify();
}

void TCmxSession::EndWriteState()
{
    m_writeList.clear();
    m_writeAt = 0;
    m_verifying = false;
    m_differ.clear();
    m_writePasses = 0;
}
