#include "comm/UnitOLRS.h"
#include <QTimer>
#include "comm/Kv10Rs.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/LineWatch.h"
#include "comm/UnitKPD.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"

QByteArray RsKeyFrame;
TRsSent RsLastSent = TRsSent::Poll;
int RsPollsOut = 0;
int RsResends = 0;

TOnlineRsHooks &OnlineRsHooks()
{
    static TOnlineRsHooks hooks;
    return hooks;
}

namespace {
constexpr int TroubleTaken = 14;

// 15 bytes of a trouble reply ("=" at byte 14) with the next reply's header
// right behind them.
bool StrayTroubleReply(const TSerialPort &port)
{
    constexpr int n = TroubleTaken + 1 + 7;
    if (port.Available() < n) return false;
    std::uint8_t b[n];
    if (!port.PeekBytes(b, n) || b[TroubleTaken] != '=') return false;
    return QByteArray(reinterpret_cast<const char *>(b + TroubleTaken + 1), 7) == OkPattern;
}

void Run(const std::function<void()> &f)
{
    if (f) f();
}

QByteArray LastFrame;        // the frame the answers still due belong to
std::uint64_t SendCount = 0; // frames sent; a wait for a quiet line ends with the next
bool AnsweredLately = false; // an answer came since the last send or expiry
// A poll was given up: its late answers may still come, and are its partition's;
// another partition is asked only once the line has been quiet for an interval.
bool Draining = false;

// What each frame still unanswered was, oldest first: the panel answers in order.
QList<TRsSent> Outstanding;

// One answer (or refusal) taken for the frame asked for: what that frame was.
TRsSent Answered()
{
    if (RsPollsOut > 0) --RsPollsOut;
    AnsweredLately = true;
    return Outstanding.isEmpty() ? TRsSent::Poll : Outstanding.takeFirst();
}

// After the give-up the next partition is asked only once the line has been
// quiet for a reply's line time: a reply still arriving is the old poll's.
int IntervalMs() { return OnlineRsHooks().intervalMs ? OnlineRsHooks().intervalMs() : 0; }

// The quiet line before another partition is asked: a reply still arriving (a
// late or doubled one) answers the poll before. After an answer, the time a
// doubled reply may take (an interval, at most 600 ms); after a give-up, as long
// as the poll was asked (its replies may be as late as that).
int QuietBeforeNextMs()
{
    const int line = LineMs(SerialPort->Comm(), RsStateReplySize) + 20;
    return std::max(line, Draining ? (RsGiveUpResends + 1) * IntervalMs() : std::min(IntervalMs(), 600));
}

// Waits for the quiet line; false: the next poll goes later, by itself.
bool WaitForQuietLine()
{
    const int quiet = QuietBeforeNextMs();
    // Bytes still in the port came since: the line is not quiet.
    const qint64 since = SerialPort->PortInput().isEmpty() ? SerialPort->MsSinceInput() : 0;
    if (since >= quiet) {
        Draining = false;
        return true;
    }
    const std::uint64_t sent = SendCount;
    QTimer::singleShot(int(quiet - since) + 1, [sent] {
        if (SendCount == sent && CommState == online_ && RsPollsOut == 0) SendOnlineRs(OnlineState.KeypadPartition);
    });
    return false;
}

void MoveOnWhenQuiet()
{
    if (CommState != online_ || RsPollsOut > 0 || !SerialPort) return;
    if (WaitForQuietLine()) SendOnlineRs(OnlineState.KeypadPartition);
}

// The panel's clock in a state reply shows the time sent, or the minute after it.
bool ShowsClockSent(const std::uint8_t *r)
{
    const QByteArray &q = ClockRequest.Request;
    if (q.size() <= 10) return false;
    const int h = BcdToByte(std::uint8_t(q[9])), m = BcdToByte(std::uint8_t(q[10]));
    const int sent = h * 60 + m, shown = BcdToByte(r[9]) * 60 + BcdToByte(r[10]);
    return shown == sent || shown == (sent + 1) % (24 * 60);
}
}

void DropOnlineRsPoll()
{
    RsKeyFrame.clear();
    LastFrame.clear();
    RsPollsOut = 0;
    RsResends = 0;
    AnsweredLately = false;
    Draining = false;
    Outstanding.clear();
    ++SendCount;
}

void ResetOnlineRs()
{
    DropOnlineRsPoll();
    RsNgCount = 0;
    RsLastSent = TRsSent::Poll;
}

void SendOnlineRs(int partition)
{
    if (!IsKv10(DeviceType) || !IsSelectableType(DeviceType) || partition < 0 || partition >= 4) {
        CommState = stop_;
        return;
    }
    CommState = online_;
    Run(OnlineRsHooks().stopTimeout);
    if (RsPollsOut > 0 && !LastFrame.isEmpty()) {
        // Answers of the poll are still due. While they come, they are awaited;
        // without one for an interval the same partition is asked again, so
        // that a late reply is still its own; the sixth ask gives it up.
        if (AnsweredLately) {
            AnsweredLately = false;
            Run(OnlineRsHooks().restartTimeout);
            return;
        }
        if (RsResends >= RsGiveUpResends) {
            RsPollsOut = 0;
            RsResends = 0;
            // The key may have been taken: it is never sent again.
            RsKeyFrame.clear();
            LogLine(QStringLiteral("ONLINE: no answer for ") + QString::number(RsLastPartition));
            Draining = true;
            MoveOnWhenQuiet();
            return;
        }
        ++RsResends;
        ++RsPollsOut;
        if (!RsKeyFrame.isEmpty() && LastFrame == RsKeyFrame) {
            // The panel may have taken the key: the same partition is asked again
            // without it, so that one press reaches the panel once.
            LastFrame = BuildRsPoll(RsLastPartition, 0xFF);
            RsKeyFrame.clear();
        }
        if (RsLastSent == TRsSent::Clock) {
            // The panel may have set its clock: never sent again. A poll is asked in
            // its place; a reply showing the time sent confirms it.
            LastFrame = BuildRsPoll(RsLastPartition, 0xFF);
            RsLastSent = TRsSent::Poll;
        }
        LogLine(QStringLiteral("ONLINE ?") + QString::number(RsLastPartition) + QStringLiteral(" again"));
        AnsweredLately = false;
        ++SendCount;
        Outstanding.append(RsLastSent);
        SerialPort->Send(LastFrame);
        return;
    }
    if (!WaitForQuietLine()) return;
    QByteArray frame;
    if (!RsKeyFrame.isEmpty()) {
        // A key press the panel refused ("NG.") goes again unchanged.
        frame = RsKeyFrame;
        RsLastPartition = std::uint8_t(frame[6] - '0');
        RsLastSent = TRsSent::Poll;
    } else if (TroubleRequest.Pending) {
        frame = TroubleRequest.Request;
        RsLastSent = TRsSent::Trouble;
    } else if (ClockRequest.Pending && !ClockRequest.Sent) {
        RefreshClockRequest();
        frame = ClockRequest.Request;
        ClockRequest.Sent = true;
        RsLastSent = TRsSent::Clock;
    } else {
        QByteArray &queue = OnlineState.KeyQueues.at(partition);
        if (!queue.isEmpty()) {
            const int key = static_cast<std::uint8_t>(queue.at(0));
            queue.remove(0, 1);
            RsLastPartition = std::uint8_t(partition);
            frame = BuildRsPoll(partition, key);
            RsKeyFrame = frame;
        } else {
            RsLastPartition = std::uint8_t((RsLastPartition + 1) % 4);
            frame = BuildRsPoll(RsLastPartition, 0xFF);
        }
        RsLastSent = TRsSent::Poll;
    }
    // The frame itself stays out of the log (a key may be a code digit).
    LogLine(QStringLiteral("ONLINE ?") + QString::number(RsLastPartition));
    LastFrame = frame;
    RsPollsOut = 1;
    RsResends = 0;
    AnsweredLately = false;
    Outstanding = {RsLastSent};
    ++SendCount;
    // What came before this request answers nothing of it.
    SerialPort->DropAll();
    SerialPort->Send(frame);
}

void HandleOnlineRsReply()
{
    TSerialPort &port = *SerialPort;
    if (port.Available() < 8) return;
    const std::int32_t ok = port.FindPattern(OkPattern);
    if (ok < 0) {
        const std::int32_t ng = port.FindPattern(NgPattern);
        if (ng < 0) return;
        ++RsNgCount;
        Answered();
        LogLine(QStringLiteral("NG, cnt=") + QString::number(RsNgCount));
        port.SetTail(ng + 1);
        CommState = stop_;
        if (RsNgCount > 10) {
            // Reported once; the next run of errors counts from 0 again.
            RsNgCount = 0;
            ErrorMessage = Tekst(txt::txBladZapis);
            Run(OnlineRsHooks().showDeferredMessage);
        }
        return;
    }
    // The connect wizard's replies never come here: its route is tried first.
    const TOnlineRsHooks &h = OnlineRsHooks();
    port.SetTail(ok);
    if (RsPollsOut == 0 && Outstanding.isEmpty()) {
        // Every frame sent is answered: a doubled or late reply, no poll's.
        port.SetTail(ok + 1);
        LogLine(QStringLiteral("ONLINE: a reply no poll awaits dropped"));
        if (port.Available() >= 8) HandleOnlineRsReply();
        return;
    }

    std::uint8_t r[RsStateReplySize];
    // A trouble reply only answers the trouble request.
    if (RsLastSent == TRsSent::Trouble && port.Available() > 14 && port.PeekByte(15) == '=') {
        port.ReadBytes(r, TroubleTaken);
        Answered();
        OnlineState.TroubleWord = std::uint16_t(r[12] | r[13] << 8);
        TroubleRequest.Pending = false;
        RsLastSent = TRsSent::Poll;
        if (FormAwarie) {
            FormAwarie->ShowTroubles();
            FormAwarie->RefreshCountdown = 5;
        }
        const int wait = h.waitMs;
        if (RsPollsOut > 0) {
            CommState = online_;  // its other answers are still due
        } else if (wait > 0) {
            CommState = online_;  // the idle handler waits for the next poll
            QTimer::singleShot(wait, [] {
                if (CommState == online_) SendOnlineRs(OnlineState.KeypadPartition);
            });
        } else {
            SendOnlineRs(OnlineState.KeypadPartition);
        }
        return;
    }
    if (StrayTroubleReply(port)) {
        // A late copy of a trouble reply already taken: it is no part of the
        // state reply behind it.
        port.ReadBytes(r, TroubleTaken + 1);
        LogLine(QStringLiteral("ONLINE: late trouble reply dropped"));
        if (port.Available() >= 8) HandleOnlineRsReply();
        return;
    }
    if (port.Available() < RsStateReplySize) return;
    port.ReadBytes(r, RsStateReplySize);
    LogLine(QStringLiteral("ONLINE OK ") + QString::number(RsLastPartition));
    RsNgCount = 0;
    RsKeyFrame.clear();
    if (Answered() == TRsSent::Clock) {
        // The clock's answer: its time, inputs and outputs; no partition was asked.
        TOnlineState t = OnlineState;
        TakeRsStateReply(t, r, RsLastPartition);
        OnlineState.PanelClock = t.PanelClock;
        OnlineState.InputStates = t.InputStates;
        OnlineState.OutputStates = t.OutputStates;
    } else {
        TakeRsStateReply(OnlineState, r, RsLastPartition);
    }
    if (ClockRequest.Pending && ClockRequest.Sent && ShowsClockSent(r)) {
        ClockRequest.Pending = false;
        ClockRequest.Sent = false;
    }
    if (FormKeypad) FormKeypad->Heartbeat(10);
    // The poll's other answers are still due: the next goes when they came.
    if (RsPollsOut == 0) {
        if (Draining) MoveOnWhenQuiet();
        else SendOnlineRs(OnlineState.KeypadPartition);
    }
    if (FormKeypad) {
        FormKeypad->ApplyRsLeds();
        FormKeypad->FillRsDetails(r);
    }
}

void RegisterOnlineRsRoutes(TSerialPort &link)
{
    TLinkRouteHandler h;
    h.Run = [](const QByteArray &) { HandleOnlineRsReply(); };
    link.SetRoute(TLinkRoute::OnlineRs, h);
}
