#include "comm/UnitOLRS.h"
#include <QElapsedTimer>
#include <QTimer>
#include "comm/Exchange.h"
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
int RsResends = 0;

TOnlineRsHooks &OnlineRsHooks()
{
    static TOnlineRsHooks hooks;
    return hooks;
}

namespace {
void Run(const std::function<void()> &f)
{
    if (f) f();
}

// ---- exchanges ----------------------------------------------------------------

TExchangeLink OlLink;

// The state reply: 0x01 "OK.PCF", two bytes, the panel's clock (hour, minute in
// BCD), a byte, inputs, outputs, the partition's state and its lamp bytes, a byte.
// It names no partition and carries no check: its clock is the only form to check.
TAnswerForm StateForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("state");
    f.Begin = OkPattern;
    f.FixedLength = RsStateReplySize;
    f.WellFormed = [](const QByteArray &b) { return BcdAtMost(std::uint8_t(b[9]), 23) && BcdAtMost(std::uint8_t(b[10]), 59); };
    return f;
}

// The trouble reply: 0x01 "OK.PCF", five bytes, the trouble word, "=".
constexpr int RsTroubleReplySize = 15;
TAnswerForm TroubleForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("trouble");
    f.Begin = OkPattern;
    f.FixedLength = RsTroubleReplySize;
    f.WellFormed = [](const QByteArray &b) { return b[14] == '='; };
    return f;
}

enum : int { FormAnswer = 0, FormNg = 1 };

// The frame sent as an exchange. A poll with a key and the clock may not go twice
// (their recovery is a poll of the same partition without the key); a poll and the
// trouble request may. A late trouble reply before a state reply is cut by the
// state reply's header (the layer's rule), one alone never completes a state reply.
TExchange OnlineExchange(const QByteArray &frame, TRsSent kind)
{
    TExchange x;
    x.Request = frame;
    switch (kind) {
    case TRsSent::Poll:
        x.Name = QStringLiteral("ON.LN") + QChar(frame.size() > 6 ? frame[6] : '?');
        x.Forms = {StateForm(), Kv10NgForm()};
        x.Repeatable = frame.size() > 7 && std::uint8_t(frame[7]) == 0xFF;
        break;
    case TRsSent::Trouble:
        x.Name = QStringLiteral("RD.TRBL");
        x.Forms = {TroubleForm(), Kv10NgForm()};
        x.Foreign = {StateForm()};  // a late or doubled state reply of the poll before
        break;
    case TRsSent::Clock:
        x.Name = QStringLiteral("WR.RTCK");
        x.Forms = {StateForm(), Kv10NgForm()};
        x.Repeatable = false;
        break;
    }
    // The frame itself stays out of the log (a key may be a code digit).
    x.LogText = x.Name;
    return x;
}

QByteArray LastFrame;        // the frame of the exchange awaited (its resends go without a key)
std::uint64_t SendCount = 0; // frames sent; a wait for a quiet line ends with the next
// The exchange began with the clock frame: its answer, whichever frame of it is
// answered, may be the clock's, which describes no partition asked.
bool ClockInFlight = false;
// A poll was given up: its late answers may still come, and are its partition's;
// another partition is asked only once the line has been quiet for as long as it was asked.
bool Draining = false;
QElapsedTimer DrainClock;  // since the give-up: a quiet line counts from it at the earliest
// The quiet line after an answer before another partition is asked: a doubled reply
// may take an interval (at most 600 ms); after a frame sent more than once, the
// other frames' answers may come as late as it was asked.
int QuietAfterAnswerMs = 0;

int IntervalMs() { return OnlineRsHooks().intervalMs ? OnlineRsHooks().intervalMs() : 0; }

// The quiet line before another partition is asked: a reply still arriving (a
// late or doubled one) answers the poll before.
int QuietBeforeNextMs()
{
    const int line = LineMs(SerialPort->Comm(), RsStateReplySize) + 20;
    const int after = QuietAfterAnswerMs > 0 ? QuietAfterAnswerMs : std::min(IntervalMs(), 600);
    return std::max(line, Draining ? (RsGiveUpResends + 1) * IntervalMs() : after);
}

// Waits for the quiet line; false: the next poll goes later, by itself.
bool WaitForQuietLine()
{
    const int quiet = QuietBeforeNextMs();
    // Bytes still in the port came since: the line is not quiet.
    qint64 since = SerialPort->PortInput().isEmpty() ? SerialPort->MsSinceInput() : 0;
    // A line quiet since before the give-up says nothing of its late answers.
    if (Draining && DrainClock.isValid()) since = std::min(since, DrainClock.elapsed());
    if (since >= quiet) {
        Draining = false;
        QuietAfterAnswerMs = 0;
        return true;
    }
    const std::uint64_t sent = SendCount;
    QTimer::singleShot(int(quiet - since) + 1, [sent] {
        if (SendCount == sent && CommState == online_ && !OlLink.Awaiting()) SendOnlineRs(OnlineState.KeypadPartition);
    });
    return false;
}

void MoveOnWhenQuiet()
{
    if (CommState != online_ || OlLink.Awaiting() || !SerialPort) return;
    if (WaitForQuietLine()) SendOnlineRs(OnlineState.KeypadPartition);
}

void SendExchange(const QByteArray &frame)
{
    LastFrame = frame;
    ++SendCount;
    OlLink.Send(OnlineExchange(frame, RsLastSent));
}

}

void DropOnlineRsPoll()
{
    OlLink.GiveUp();
    RsKeyFrame.clear();
    LastFrame.clear();
    RsResends = 0;
    ClockInFlight = false;
    Draining = false;
    QuietAfterAnswerMs = 0;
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
    if (OlLink.Awaiting() && !LastFrame.isEmpty()) {
        // Not answered within the interval: the same partition is asked again, so
        // that a late reply is still its own; the sixth ask gives it up.
        if (RsResends >= RsGiveUpResends) {
            OlLink.GiveUp();
            RsResends = 0;
            ClockInFlight = false;
            // The key may have been taken: it is never sent again.
            RsKeyFrame.clear();
            LogLine(QStringLiteral("ONLINE: no answer for ") + QString::number(RsLastPartition));
            Draining = true;
            DrainClock.start();
            MoveOnWhenQuiet();
            return;
        }
        ++RsResends;
        QByteArray frame = LastFrame;
        if (!OlLink.Current().Repeatable) {
            // The panel may have taken the key or set its clock: never sent again. The
            // same partition is asked without it; a reply showing the time sent
            // confirms the clock.
            frame = BuildRsPoll(RsLastPartition, 0xFF);
            RsKeyFrame.clear();
            RsLastSent = TRsSent::Poll;
        }
        LogLine(QStringLiteral("ONLINE ?") + QString::number(RsLastPartition) + QStringLiteral(" again"));
        SendExchange(frame);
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
    LogLine(QStringLiteral("ONLINE ?") + QString::number(RsLastPartition));
    RsResends = 0;
    ClockInFlight = RsLastSent == TRsSent::Clock;
    // What came before this request answers nothing of it (the link drops it).
    SendExchange(frame);
}

void HandleOnlineRsReply()
{
    if (!SerialPort) return;
    // The connect wizard's replies never come here: its route is tried first.
    // A reply no exchange awaits (doubled, or late past its give-up) is dropped here.
    const TAnswerScan a = OlLink.Take([] { HandleOnlineRsReply(); });
    if (a.Kind != TAnswerScan::Taken) return;
    // A resend without the key is an exchange of its own: the partition was asked
    // as often as it was resent, and once.
    const int sends = std::max(OlLink.Sends(), RsResends + 1);
    // The other frames' answers (of the resends) may still come: the next partition
    // is asked once the line has been quiet for as long as this one was asked.
    QuietAfterAnswerMs = sends > 1 ? (sends + 1) * IntervalMs() : 0;
    RsResends = 0;
    const bool clock = ClockInFlight;
    ClockInFlight = false;
    if (a.Form == FormNg) {
        ++RsNgCount;
        LogLine(QStringLiteral("NG, cnt=") + QString::number(RsNgCount));
        CommState = stop_;
        if (RsNgCount > 10) {
            // Reported once; the next run of errors counts from 0 again.
            RsNgCount = 0;
            ErrorMessage = Tekst(txt::txBladZapis);
            Run(OnlineRsHooks().showDeferredMessage);
        }
        return;
    }
    const TOnlineRsHooks &h = OnlineRsHooks();
    const auto *r = reinterpret_cast<const std::uint8_t *>(a.Frame.constData());
    if (RsLastSent == TRsSent::Trouble) {
        OnlineState.TroubleWord = std::uint16_t(r[12] | r[13] << 8);
        TroubleRequest.Pending = false;
        RsLastSent = TRsSent::Poll;
        if (FormAwarie) {
            FormAwarie->ShowTroubles();
            FormAwarie->RefreshCountdown = 5;
        }
        const int wait = h.waitMs;
        if (wait > 0) {
            CommState = online_;  // the idle handler waits for the next poll
            QTimer::singleShot(wait, [] {
                if (CommState == online_ && !OlLink.Awaiting()) SendOnlineRs(OnlineState.KeypadPartition);
            });
        } else {
            SendOnlineRs(OnlineState.KeypadPartition);
        }
        return;
    }
    LogLine(QStringLiteral("ONLINE OK ") + QString::number(RsLastPartition));
    RsNgCount = 0;
    RsKeyFrame.clear();
    if (clock) {
        // The clock's answer (or the poll's in its place): its time, inputs and
        // outputs; no partition's state is taken from it.
        TOnlineState t = OnlineState;
        TakeRsStateReply(t, r, RsLastPartition);
        OnlineState.PanelClock = t.PanelClock;
        OnlineState.InputStates = t.InputStates;
        OnlineState.OutputStates = t.OutputStates;
    } else {
        TakeRsStateReply(OnlineState, r, RsLastPartition);
    }
    RsLastSent = TRsSent::Poll;
    if (ClockRequest.Pending && ClockRequest.Sent && ClockShowsSent(r[9], r[10])) {
        ClockRequest.Pending = false;
        ClockRequest.Sent = false;
    }
    if (FormKeypad) FormKeypad->Heartbeat(10);
    if (Draining) MoveOnWhenQuiet();
    else SendOnlineRs(OnlineState.KeypadPartition);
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
