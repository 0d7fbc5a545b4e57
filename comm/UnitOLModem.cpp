#include "comm/UnitOLModem.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitRdModem.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"

QByteArray ModemKeyFrame;

namespace {
constexpr int ClockReplySize = ModemClockReplySize;

bool Kv6() { return IsKv6(DeviceType); }

void NextPoll() { SendOnlineModem(Kv6() ? OnlineState.Kv6PollPartition : OnlineState.KeypadPartition); }

// Takes n bytes from the read index; empty when they have not all arrived.
QByteArray Take(int n)
{
    QByteArray b(n, '\0');
    if (SerialPort->Available() < n) return QByteArray();
    SerialPort->ReadBytes(reinterpret_cast<std::uint8_t *>(b.data()), n);
    return b;
}

const std::uint8_t *Bytes(const QByteArray &b) { return reinterpret_cast<const std::uint8_t *>(b.constData()); }
}  // namespace

void ResetOnlineModem()
{
    ModemKeyFrame.clear();
    ModemStayCount = 0;
    ModemLastPartition = 0;
}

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
    CommState = modem_online_;
    if (ModemHost().StopTimeout) ModemHost().StopTimeout();
    // A key frame whose answer did not come (a time-out, or an "NG" that confirms
    // nothing: its header carries no check) may have been carried out: never sent twice.
    GiveUpModemKey();
    RefreshClockRequest();  // the clock goes with the time of this send
    const TModemPoll p = ChooseModemPoll(OnlineState, partition, Kv6());
    const QByteArray pwd = modemxfer::ComputerPassword();
    QByteArray frame = BuildModemOnlineFrame(p, LinkRandomByte(), Bytes(pwd), ClockRequest.Request);
    // The copy and the "!" (or "=" and the clock bytes) are scrambled too.
    ScrambleFrame(frame, int(frame.size()) - 4, 6);
    if (p.Command == 'Y' && p.Key != 0xFF) ModemKeyFrame = frame;
    SerialPort->SendRequest(frame);
    // The frame carries the computer password: only the partition is logged.
    LogLine(QStringLiteral("ON LINE ? ") + QString::number(ModemLastPartition));
}

void HandleOnlineModemReply()
{
    QByteArray r = Take(ModemStateReplySize);
    if (r.isEmpty()) return;
    ModemKeyFrame.clear();
    NextPoll();
    ScrambleFrame(r, ModemStateReplySize - 1, 4);
    const bool kv6 = Kv6();
    int p = 0;
    if (!TakeModemStateReply(OnlineState, Bytes(r), kv6, p)) return;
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
    if (FormKeypad6 && FormKeypad6->isVisible()) FormKeypad6->FillDetails(Bytes(r));
    if (FormKeypad && FormKeypad->isVisible()) FormKeypad->FillModemDetails(Bytes(r));
}

void HandleTroubleReply()
{
    QByteArray r = Take(ModemTroubleReplySize);
    if (r.isEmpty()) return;
    // The answered request is cleared before the next poll, or it would go once more.
    TroubleRequest.Pending = false;
    NextPoll();
    ScrambleFrame(r, ModemTroubleReplySize - 1, 4);
    OnlineState.TroubleWord = std::uint16_t(std::uint8_t(r[16]) | std::uint8_t(r[17]) << 8);
    if (FormAwarie) {
        FormAwarie->ShowTroubles();
        FormAwarie->RefreshCountdown = 15;
    }
}

void HandleClockReply()
{
    QByteArray r = Take(ClockReplySize);
    if (r.isEmpty()) return;
    ScrambleFrame(r, ClockReplySize - 1, 4);
    // Confirmed before the next poll, or the clock would be set once more.
    if (std::uint8_t(r[8]) == 0x96) ClockRequest.Pending = false;
    NextPoll();
    OnlineState.PanelClock = {std::uint8_t(r[12]), std::uint8_t(r[13])};
    if (FormKeypad) FormKeypad->SpeedButton1Click(nullptr);
}

void RegisterOnlineModem()
{
    TModemHost &h = ModemHost();
    h.OnlineReply = [] { HandleOnlineModemReply(); };
    h.TroubleReply = [] { HandleTroubleReply(); };
    h.ClockReply = [] { HandleClockReply(); };
}
