#include "comm/UnitOLModem.h"
#include "comm/Exchange.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitRdModem.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"

QByteArray ModemKeyFrame;

namespace {
bool OlmKv6() { return IsKv6(DeviceType); }

void OlmNextPoll() { SendOnlineModem(OlmKv6() ? OnlineState.Kv6PollPartition : OnlineState.KeypadPartition); }

const std::uint8_t *OlmBytes(const QByteArray &b) { return reinterpret_cast<const std::uint8_t *>(b.constData()); }

// ---- exchanges ----------------------------------------------------------------

TExchangeLink OlmLink;

// A reply as the panel meant it: bytes after the status byte descrambled (no log line).
QByteArray OlmClear(const QByteArray &raw)
{
    QByteArray b = raw;
    if (b.size() <= 4) return b;
    const auto &table = ModemScrambleTable();
    int j = std::uint8_t(b[4]) & 0x7F;
    for (int k = 5; k < b.size(); ++k) {
        j = j == 127 ? 0 : j + 1;
        b[k] = char(std::uint8_t(b[k]) ^ table[std::size_t(j)]);
    }
    return b;
}
std::uint8_t OlmCmd(const QByteArray &clear) { return std::uint8_t(clear[8]); }
bool OlmRefusal(const QByteArray &frame) { return modemxfer::StatusFits(frame, true); }

// The whole length of an "OK" reply by its command: the state reply, the trouble
// reply, the clock's, a read's with its data, and the header alone of any other.
int OlmOkLength(const QByteArray &head)
{
    if (head.size() < ModemReplyHeader) return 0;
    const QByteArray h = OlmClear(head.left(ModemReplyHeader));
    const int wb = std::uint8_t(h[9]);
    switch (OlmCmd(h)) {
    case 'Y': return ModemStateReplySize;
    case 'i': return ModemTroubleReplySize;
    case ModemCmd::Read: return ModemReplyHeader + (wb < 4 ? 16 << wb : 0);
    default: return ModemReplyHeader;
    }
}

// "OK": every reply of the session's commands. Its status never has bit 7; the state
// reply repeats it in byte 11, names a partition of 0..3 and the panel's clock in BCD,
// as the clock's reply does.
TAnswerForm OlmOkForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("OK");
    f.Begin = QByteArray("\x01OK", 3);
    f.Length = OlmOkLength;
    f.WellFormed = [](const QByteArray &frame) {
        if (OlmRefusal(frame)) return false;
        const QByteArray r = OlmClear(frame);
        switch (OlmCmd(r)) {
        case 'Y':
            return r[11] == r[4] && std::uint8_t(r[9]) <= 3 && BcdAtMost(std::uint8_t(r[12]), 23) && BcdAtMost(std::uint8_t(r[13]), 59);
        case 0x96: return BcdAtMost(std::uint8_t(r[12]), 23) && BcdAtMost(std::uint8_t(r[13]), 59);
        default: return true;
        }
    };
    return f;
}
// A late start reply of the session: the header alone.
TAnswerForm OlmStartForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("ST");
    f.Begin = QByteArray("\x01ST", 3);
    f.FixedLength = ModemReplyHeader;
    return f;
}
enum : int { OlmFormOk = 0, OlmFormNg = 1, OlmFormStart = 2 };

// The frame as an exchange: its answer (or refusal) names its command, and a state
// reply the partition asked. A poll with a key and the clock may not go twice: their
// recovery is a poll of the same partition without them.
TExchange OlmExchange(const QByteArray &frame, const TModemPoll &p)
{
    TExchange x;
    x.Name = p.Command == 'Y' ? QStringLiteral("ON LINE Y") + QString::number(p.Partition)
                              : p.Command == 'i' ? QStringLiteral("ON LINE i") : QStringLiteral("ON LINE zegar");
    x.Request = frame;
    x.LogText = x.Name;  // the frame carries the computer password and maybe a code digit
    // A start reply answers none of them: it is one of the session's, late.
    x.Forms = {OlmOkForm(), modemxfer::ModemRefusalForm(), OlmStartForm()};
    x.InnerAnswerMustBeWhole = true;  // the states are binary and may hold a header's bytes
    x.Repeatable = p.Command == 'i' || (p.Command == 'Y' && p.Key == 0xFF);
    x.Confirms = [p](int form, const QByteArray &frame) {
        if (form == OlmFormStart) return false;
        const QByteArray r = OlmClear(frame);
        if (OlmCmd(r) != p.Command) return false;
        return OlmRefusal(frame) || p.Command != 'Y' || std::uint8_t(r[9]) == p.Partition;
    };
    return x;
}

QByteArray OlmLastFrame;   // the frame of the exchange awaited
TModemPoll OlmLastPoll;    // what it asked
int OlmResends = 0;        // of the exchange awaited

void OlmSend(const QByteArray &frame, const TModemPoll &p)
{
    OlmLastFrame = frame;
    OlmLastPoll = p;
    OlmLink.Send(OlmExchange(frame, p));
}

QByteArray OlmFrame(const TModemPoll &p)
{
    const QByteArray pwd = modemxfer::ComputerPassword();
    QByteArray frame = BuildModemOnlineFrame(p, LinkRandomByte(), OlmBytes(pwd), ClockRequest.Request);
    // The copy and the "!" (or "=" and the clock bytes) are scrambled too.
    ScrambleFrame(frame, int(frame.size()) - 4, 6);
    return frame;
}

void OlmClockConfirmed()
{
    ClockRequest.Pending = false;
    ClockRequest.Sent = false;
}

// The clock frame's answer (taken, or late after its recovery poll): the panel set it.
void OlmTakeClock(const QByteArray &r)
{
    if (ClockRequest.Pending && ClockRequest.Sent) OlmClockConfirmed();
    OnlineState.PanelClock = {std::uint8_t(r[12]), std::uint8_t(r[13])};
}

void OlmShowClock()
{
    if (FormKeypad) FormKeypad->SpeedButton1Click(nullptr);
}

// Not answered (the response timer), refused, or answered damaged: the same is asked
// again, so that a late answer is still its own; a key or the clock is never sent
// again, a poll of the same partition without it goes instead. The sixth ask gives it up.
void OlmAskAgain()
{
    if (OlmResends >= RsGiveUpResends) {
        OlmLink.GiveUp();
        OlmResends = 0;
        OlmLastFrame.clear();
        GiveUpModemKey();
        LogLine(QStringLiteral("ON LINE - brak odpowiedzi: ") + QString::number(OlmLastPoll.Partition));
        OlmNextPoll();
        return;
    }
    ++OlmResends;
    if (OlmLink.Current().Repeatable) {
        LogLine(QStringLiteral("ON LINE ? ") + QString::number(OlmLastPoll.Partition) + QStringLiteral(" again"));
        OlmSend(OlmLastFrame, OlmLastPoll);
        return;
    }
    // The panel may have taken the key or set its clock.
    GiveUpModemKey();
    TModemPoll p;
    p.Partition = OlmLastPoll.Partition;
    LogLine(QStringLiteral("ON LINE ? ") + QString::number(p.Partition) + QStringLiteral(" again, bez klawisza"));
    OlmSend(OlmFrame(p), p);
}

void OlmTakeState(const QByteArray &raw)
{
    ModemKeyFrame.clear();
    OlmNextPoll();
    QByteArray r = raw;
    ScrambleFrame(r, ModemStateReplySize - 1, 4);
    if (ClockRequest.Pending && ClockRequest.Sent && ClockShowsSent(std::uint8_t(r[12]), std::uint8_t(r[13])))
        OlmClockConfirmed();
    const bool kv6 = OlmKv6();
    int p = 0;
    if (!TakeModemStateReply(OnlineState, OlmBytes(r), kv6, p)) return;
    LogLine(QStringLiteral("Update Str ") + QString::number(p) + QLatin1Char(':') +
            BitsToText(std::uint8_t(r[38]), 8));
    if (kv6) {
        if (FormKeypad6) {
            FormKeypad6->Heartbeat(30);
            FormKeypad6->ApplyLeds();
        }
    } else if (FormKeypad) {
        FormKeypad->Heartbeat(30);
        FormKeypad->ApplyModemLeds();
    }
    if (FormKeypad6 && FormKeypad6->isVisible()) FormKeypad6->FillDetails(OlmBytes(r));
    if (FormKeypad && FormKeypad->isVisible()) FormKeypad->FillModemDetails(OlmBytes(r));
}

void OlmTakeTrouble(const QByteArray &raw)
{
    // The answered request is cleared before the next poll, or it would go once more.
    TroubleRequest.Pending = false;
    OlmNextPoll();
    QByteArray r = raw;
    ScrambleFrame(r, ModemTroubleReplySize - 1, 4);
    OnlineState.TroubleWord = std::uint16_t(std::uint8_t(r[16]) | std::uint8_t(r[17]) << 8);
    if (FormAwarie) {
        FormAwarie->ShowTroubles();
        FormAwarie->RefreshCountdown = 15;
    }
}
}  // namespace

void ResetOnlineModem()
{
    OlmLink.GiveUp();
    OlmLastFrame.clear();
    OlmResends = 0;
    ModemKeyFrame.clear();
    ModemStayCount = 0;
    ModemLastPartition = 0;
}

bool OnlineModemAwaited() { return OlmLink.Awaiting(); }

void GiveUpModemKey()
{
    if (ModemKeyFrame.isEmpty()) return;
    // The panel may have taken it and only its answer was lost: never sent twice.
    LogLine(QStringLiteral("ON LINE - klawisz bez odpowiedzi, nie powtórzono: ") +
            QString::number(std::uint8_t(ModemKeyFrame[5])));
    ModemKeyFrame.clear();
}

void SendOnlineModem(int partition)
{
    if (partition < 0 || partition >= 4) {
        CommState = modem_ready_;
        return;
    }
    const bool running = CommState == modem_online_;
    CommState = modem_online_;
    if (ModemHost().StopTimeout) ModemHost().StopTimeout();
    if (running && OlmLink.Awaiting() && !OlmLastFrame.isEmpty()) {
        OlmAskAgain();
        return;
    }
    // A fresh start (the keypad opened, the idle handler): nothing earlier is awaited.
    OlmLink.GiveUp();
    OlmResends = 0;
    GiveUpModemKey();
    const bool clock = ClockRequest.Pending && !ClockRequest.Sent;
    if (clock) RefreshClockRequest();  // the clock goes with the time of this send
    const TModemPoll p = ChooseModemPoll(OnlineState, partition, OlmKv6());
    if (p.Command == 0x96) ClockRequest.Sent = true;  // once: it may set the panel's clock
    const QByteArray frame = OlmFrame(p);
    if (p.Command == 'Y' && p.Key != 0xFF) ModemKeyFrame = frame;
    // What came before this request answers nothing of it (the link drops it).
    OlmSend(frame, p);
    // The frame carries the computer password: only the partition is logged.
    LogLine(QStringLiteral("ON LINE ? ") + QString::number(ModemLastPartition));
}

void HandleOnlineModemReply()
{
    if (!SerialPort || CommState != modem_online_) return;
    const TAnswerScan a = OlmLink.Take([] { HandleOnlineModemReply(); });
    for (const QByteArray &other : a.Others) {
        const QByteArray r = OlmClear(other);
        const std::uint8_t cmd = OlmCmd(r);
        if (other.startsWith("\x01ST") || (cmd != 'Y' && cmd != 'i' && cmd != 0x96)) {
            // A session reply that nothing awaits (a command answered twice): the session goes on.
            if (TModemSession *s = TModemSession::Current()) s->ResetKeepAlive();
            LogLine(QStringLiteral("SESJA - spóźniona odpowiedź ") +
                    (other.startsWith("\x01ST") ? QStringLiteral("ST") : QString(QChar(cmd))));
        } else if (!OlmRefusal(other) && cmd == 0x96 && ClockRequest.Pending && ClockRequest.Sent) {
            // The clock frame's own answer after its recovery poll went: the panel set it.
            OlmTakeClock(r);
            OlmShowClock();
        }
    }
    if (a.Kind != TAnswerScan::Taken) {
        // A damaged answer with nothing after it: asked again at once.
        if (a.Kind == TAnswerScan::Nothing && a.Damaged > 0 && !OlmLastFrame.isEmpty()) {
            OlmLink.Resume();
            if (ModemHost().StopTimeout) ModemHost().StopTimeout();
            OlmAskAgain();
        }
        return;
    }
    if (ModemHost().StopTimeout) ModemHost().StopTimeout();
    if (TModemSession *s = TModemSession::Current()) s->ResetKeepAlive();
    if (a.Form == OlmFormNg) {
        QByteArray h = a.Frame;
        LastPanelError = ScrambleFrame(h, ModemReplyHeader - 1, 4);
        LogLine(QStringLiteral("ON LINE - NG"));
        OlmLink.Resume();
        OlmAskAgain();
        return;
    }
    OlmResends = 0;
    OlmLastFrame.clear();
    switch (OlmLastPoll.Command) {
    case 'Y':
        OlmTakeState(a.Frame);
        break;
    case 'i':
        OlmTakeTrouble(a.Frame);
        break;
    default: {
        QByteArray r = a.Frame;
        ScrambleFrame(r, ModemClockReplySize - 1, 4);
        OlmTakeClock(r);
        OlmNextPoll();
        OlmShowClock();
        break;
    }
    }
}

void RegisterOnlineModem()
{
    TModemHost &h = ModemHost();
    h.OnlineReply = [] { HandleOnlineModemReply(); };
    h.TroubleReply = [] { HandleOnlineModemReply(); };
    h.ClockReply = [] { HandleOnlineModemReply(); };
}
