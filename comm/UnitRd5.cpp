#include "comm/UnitRd5.h"
#include <cstring>
#include <QTime>
#include "comm/Kv5Exchange.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitRdModem.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/EventDecode.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "comm/CommHost.h"
#include "platform/T10Dlg.h"

std::uint16_t Rd5Block = 0;
std::uint16_t Rd5StopBlock = 255;
std::int32_t Rd5NewestEvent = -1;
TEventReadBuffer Rd5EventArea{};
std::uint8_t Kv5ChangedBlocks[48] = {};
std::uint16_t Wr5Block = 0;
std::uint16_t Wr5Errors = 0;

using namespace modemxfer;

namespace {
constexpr int RdReplySize = Kv5ReadReplySize;
constexpr int WrReplySize = Kv5WriteReplySize;
int Wr5Last = Kv5LastBlock;
QByteArray Wr5Sent;  // the data of the last "WR" frame: what the panel stores
bool Wr5DataSent = false;  // a "WR" frame of this write went out
// A reply's one check byte lets a lost and an inserted byte past: a block counts once two
// readings agree, and a written block once it reads back as sent.
bool Rd5FirstPass = true;
QByteArray Rd5FirstData;  // the last reading of the block asked for
QByteArray Rd5FirstRaw;   // as it came: the same answer twice (its random byte too) is no second reading
bool Rd5TwinAsked = false;  // the same answer came twice: asked once more
bool Wr5Verifying = false;  // the block acknowledged is being read back
bool IsQuery(int b) { return b == 'A' || b == 'C' || b == 'E' || b == 'G'; }
bool ReadableBlock(int b) { return (b >= 1 && b <= 13) || b == 15 || (b >= 33 && b <= 63); }
void SendRd(std::uint8_t payload, int timeoutMs)
{
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(timeoutMs);
    Kv5Send(TKv5Ask::Read, BuildKv5Frame("RD", QByteArray(1, char(payload))), payload);
}
// The computer identifier is kept when it is allowed; a new one is proposed only when it is not.
void Kv5PasswordsCheck()
{
    const bool kv = IdentifierAllowed(ReadIdentifier(PanelImage, QStringLiteral("KV")), QStringLiteral("KV"));
    const bool pc = IdentifierAllowed(ReadIdentifier(PanelImage, QStringLiteral("PC")), QStringLiteral("PC"));
    if (kv && pc) return;
    if (FormNewPswd) FormNewPswd->KeepComputerId = pc;
    NewPasswordsNeeded = true;
}
int Dec2(std::uint8_t v) { return StrToIntDef0(IntToHexEven(v)); }
}  // namespace

TKv5KeypadHooks &Kv5KeypadHooks()
{
    static TKv5KeypadHooks h;
    return h;
}
TKv5QueryState &Kv5Query()
{
    static TKv5QueryState s;
    return s;
}

int NextKv5ReadBlock(int b)
{
    if (b == 13) return 15;
    if (b == 63) return 32;
    return b + 1;
}

bool DecodeKv5Query(const QByteArray &reply, int kv5Version, TKv5QueryState &s)
{
    if (reply.size() < RdReplySize) return false;
    auto B = [&](int i) { return std::uint8_t(reply[i]); };
    switch (B(4)) {
    case 'A': {
        s.SystemFlags = B(7);
        s.OutputBits1 = B(10);
        s.OutputBits2 = B(13);
        s.TroubleMemoryValid = kv5Version >= 8 && (B(15) & 1);
        s.Output1Mode = kv5Version >= 8 && (B(16) & 0x40);
        s.Kv5TroubleWord = std::uint16_t(((B(18) | (B(19) << 8)) & 0xE0FF) | ((B(13) & 0x20) ? 0x0100 : 0));
        s.TamperMemoryMask = B(23);
        s.AlarmMemoryMask = B(24);
        s.FireFlag = B(25);
        s.AlarmFlag = B(26);
        s.ExitTimeFlag = B(27);
        return true;
    }
    case 'C':
        s.Kv5TroubleMemory = std::uint16_t((B(11) | (B(12) << 8)) & 0xE0FF);
        return true;
    case 'E':
        for (int i = 0; i < 5; ++i) {
            s.ZoneStates[i] = B(16 + i);
            s.ZoneEntry[i] = B(21 + i);
        }
        return true;
    case 'G':
        s.Kv5Clock = {B(34), B(33), B(35), B(36)};
        s.PanelSeconds = (Dec2(B(32)) + 60 * Dec2(B(33)) + 3600 * Dec2(B(34)) + 2) % 86400;
        return true;
    default:
        return false;
    }
}

namespace {
void SendKv5ReadStep(int b, bool secondReading);
}

void SendKv5Read(int b) { SendKv5ReadStep(b, false); }

namespace {
void SendKv5ReadStep(int b, bool secondReading)
{
    if (CommState != modem_odczyt_ && CommState != modem_online_) return;
    if (b == 0 || b == 32) {
        Rd5FirstPass = true;
        Rd5FirstRaw.clear();
        Rd5TwinAsked = false;
    }
    if (b == 0) {
        KeepImagesBeforeRead();
        Rd5NewestEvent = -1;
        Rd5Block = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 480;
        SerialPort->G1.Position = 0;
        Rd5StopBlock = 255;
    } else if (b == 32) {
        Rd5EventArea.fill(0xFF);
        Rd5StopBlock = 64;
        int a = EventsHost().NewestEventAddress();
        if (a > 1023) a = -1;
        Rd5NewestEvent = a;
        if (a >= 0) {
            Rd5Block = std::uint16_t(32 + a / 32);
            Rd5StopBlock = Rd5Block;
        } else {
            Rd5Block = 32;
        }
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 1056;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 32;
    if (ReadableBlock(b) || IsQuery(b)) Rd5Block = std::uint16_t(b);
    SendRd(std::uint8_t(Rd5Block), ModemXferHooks().kv5ReadTimeoutMs);
    if (secondReading) {
        LogLine(QStringLiteral("ODCZYT 2 , NB=") + QString::number(Rd5Block));
        return;
    }
    LogLine(QStringLiteral("ODCZYT   , NB=") + QString::number(Rd5Block));
    if (IsQuery(Rd5Block)) return;
    const bool odd = Rd5Block & 1;
    if (Rd5Block >= 32)
        MemoLine(Tekst(txt::mtOdczytZdarzen) + (odd ? QStringLiteral(". . . . . .") : QStringLiteral(". .        ")));
    else
        MemoLine(Tekst(txt::mtOdczyt) + (odd ? QStringLiteral(". . . . . . . . . .") : QStringLiteral(". . . . .          ")));
}

void Kv5BlockWritten();
// The read-back of a block the panel acknowledged: it counts only when the panel holds what was sent.
void HandleKv5VerifyReply(const QByteArray &r)
{
    Wr5Verifying = false;
    if (r.mid(5, 32) != Wr5Sent) {
        LogLine(QStringLiteral("ZAPIS - odczyt kontrolny różny, NB=") + QString::number(Wr5Block));
        RetryKv5Write();  // the block again
        return;
    }
    LogLine(QStringLiteral("ZAPIS - odczyt kontrolny OK, NB=") + QString::number(Wr5Block));
    Kv5BlockWritten();
}
}  // namespace

void HandleKv5ReadReply()
{
    // The exchange took it: whole, well formed, the answer of the block or query asked.
    const QByteArray &raw = Kv5TakenRaw();
    const QByteArray &r = Kv5Taken();
    if (r.size() != RdReplySize) return;
    const int b4 = std::uint8_t(r[4]);
    if (CommState == modem_zapis_ && Wr5Verifying) {
        HandleKv5VerifyReply(r);
        return;
    }
    if (CommState != modem_odczyt_ && CommState != modem_online_) return;
    if (IsQuery(b4)) {
        LogLine(QStringLiteral("ODCZYT OK, NB=") + QString(QChar(b4)));
        if (Kv5KeypadHooks().sendNextRequest) Kv5KeypadHooks().sendNextRequest();
        DecodeKv5Query(r, Kv5Version, Kv5Query());
        if (Kv5KeypadHooks().queryReply) Kv5KeypadHooks().queryReply(char(b4), r, Kv5Query());
        return;
    }
    // The same answer again byte for byte (its random byte too) may be the line's double of the first
    // reading: the block is asked once more. A panel that answers alike again is believed.
    if (!Rd5FirstPass && raw == Rd5FirstRaw && !Rd5TwinAsked) {
        Rd5TwinAsked = true;
        LogLine(QStringLiteral("ODCZYT 2 - odpowiedź pierwszego odczytu powtórzona, pominięta"));
        SendKv5ReadStep(ModemRepeat, true);
        return;
    }
    LogLine(QStringLiteral("ODCZYT OK, NB=") + QString::number(Rd5Block));
    // Two readings that agree, each the panel's own answer.
    const QByteArray reading2 = r.mid(5, 32);
    if (Rd5FirstPass || reading2 != Rd5FirstData) {
        const bool differs = !Rd5FirstPass;
        Rd5FirstPass = false;
        Rd5FirstData = reading2;
        Rd5FirstRaw = raw;
        Rd5TwinAsked = false;
        if (differs) {
            LogLine(QStringLiteral("RD2<>RD1 !!!"));
            RetryKv5Read();
        } else {
            SendKv5ReadStep(ModemRepeat, true);
        }
        return;
    }
    Rd5FirstPass = true;
    Rd5FirstRaw.clear();
    Rd5TwinAsked = false;
    MemoAppend(Tekst(txt::mtOk));
    const auto *data = reinterpret_cast<const std::uint8_t *>(r.constData()) + 5;
    if (Rd5Block < 14 || Rd5Block == 15) {
        for (int i = 0; i < 32; ++i) PanelImage[32 * Rd5Block + i] = PanelImageRef[32 * Rd5Block + i] = data[i];
        PanelChanged();
        SerialPort->G1.Tag = 32 * Rd5Block;
    } else if (Rd5Block >= 32 && Rd5Block <= 63) {
        PutEventBytes(Rd5EventArea, 32 * (Rd5Block - 32), data, 32, Rd5NewestEvent);
        const int start = Rd5StopBlock < 64 ? Rd5StopBlock : 32;
        SerialPort->G1.Tag = 32 * ((Rd5Block - start + 32) % 32);
    }
    if (Rd5Block == 15) {
        GaugeFull();
        Settle();
        CommState = modem_ready_;
        ResultMessage = Tekst(txt::txOdczytanoDane);
        MemoReset(ResultMessage);
        DataReadDone = true;
        Deferred();
        Kv5PasswordsCheck();
        return;
    }
    Rd5Block = std::uint16_t(Rd5Block == 13 ? 15 : Rd5Block + 1);
    if (Rd5NewestEvent >= 0 && UnrollEventRing(Rd5EventArea, EventReadBuffer)) Rd5StopBlock = Rd5Block;
    // The stop test runs before the wrap (a whole ring stops at 64) and after it (a stop block of 32).
    const bool end = Rd5Block >= 32 && (Rd5Block == Rd5StopBlock || (Rd5StopBlock == 32 && Rd5Block == 64));
    if (Rd5Block == 64) Rd5Block = 32;
    if (end) {
        GaugeFull();
        Settle();
        CommState = modem_ready_;
        StoreEventArea(Rd5EventArea);
        return;
    }
    SendKv5Read(ModemRepeat);
}

void RetryKv5Read()
{
    MemoLine(Tekst(txt::mtPowtarza));
    SendKv5Read(ModemRepeat);
}

void SendKv5Write(int b)
{
    if (CommState != modem_zapis_) return;
    if (b == ModemRepeat && Wr5Verifying) {
        // The read-back again: a read is safe to repeat.
        SendRd(std::uint8_t(Wr5Block), ModemXferHooks().kv5ReadTimeoutMs);
        LogLine(QStringLiteral("ZAPIS - odczyt kontrolny, NB=") + QString::number(Wr5Block));
        return;
    }
    Wr5Verifying = false;
    if (b == 32) {
        Wr5DataSent = false;
        Wr5Errors = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 512;
        SerialPort->G1.Position = 0;
        Wr5Block = 32;
        Wr5Last = 63;
    } else if (b == 0) {
        Wr5Last = Kv5LastBlock;
        if (!DataReadDone) {
            CommState = modem_ready_;
            if (T10Dlg::Message(Tekst(txt::mtZapisWszystkich), T10Dlg::Confirmation, true) != T10Dlg::Yes) return;
            CommState = modem_zapis_;
        }
        MemoAppend(Tekst(txt::mtStartZapisu));
        std::memset(Kv5ChangedBlocks, 0, sizeof Kv5ChangedBlocks);
        for (int k = 0; k <= Kv5LastBlock; ++k)
            Kv5ChangedBlocks[k] = DataReadDone ? std::memcmp(&PanelImage[32 * k], &PanelImageRef[32 * k], 32) != 0 : k <= 12;
        Wr5Block = 14;
        for (int k = 0; k <= Kv5LastBlock; ++k)
            if (Kv5ChangedBlocks[k]) {
                Wr5Block = std::uint16_t(k);
                break;
            }
        if (Wr5Block == 14) {
            CommState = modem_ready_;
            if (T10Dlg::Message(Tekst(txt::mtIdentyczne) + QStringLiteral("\r") + Tekst(txt::mtZapisWszystkich),
                                T10Dlg::Confirmation, true) != T10Dlg::Yes)
                return;
            CommState = modem_zapis_;
            for (int k = 0; k <= 12; ++k) Kv5ChangedBlocks[k] = 1;
            Wr5Block = 0;
        }
        Wr5Errors = 0;
        Wr5DataSent = false;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 16 * Kv5LastBlock;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 8;
    if (b >= 1 && b <= Wr5Last) Wr5Block = std::uint16_t(b);
    QByteArray payload(1, char(Wr5Block));
    if (Wr5Block < 32) payload += QByteArray(reinterpret_cast<const char *>(&PanelImage[32 * Wr5Block]), 32);
    else payload += QByteArray(32, char(0xFF));
    Wr5Sent = payload.mid(1);
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(ModemXferHooks().kv5WriteTimeoutMs);
    Wr5DataSent = true;
    Kv5Send(TKv5Ask::Write, BuildKv5Frame("WR", payload), Wr5Block);
    LogLine(QStringLiteral("ZAPIS, NB=") + QString::number(Wr5Block));
    MemoLine(Tekst(txt::mtZapis) + ((Wr5Block & 1) ? QStringLiteral(" . . . . . . . . . .") : QStringLiteral(" . . . .            ")));
}

void HandleKv5WriteReply()
{
    const QByteArray &r = Kv5Taken();
    if (r.size() != WrReplySize || CommState != modem_zapis_ || Wr5Verifying) return;
    const int b4 = std::uint8_t(r[4]);
    const int k = Wr5Block >= 32 ? Wr5Block - 32 : Wr5Block;
    if (b4 == 0xFF) {
        if (Wr5Errors > 0) --Wr5Errors;
        MemoAppend(Tekst(txt::mtOk));
        SerialPort->G1.Tag = 7 * (2 * k - 1);
        SendKv5Write(ModemRepeat);
        return;
    }
    if (b4 != Wr5Block) {
        RetryKv5Write();
        return;
    }
    if (Wr5Block < 32) {
        // The acknowledgement's one check byte is no proof: the block is read back first.
        Wr5Verifying = true;
        SendKv5Write(ModemRepeat);
        return;
    }
    Kv5BlockWritten();
}

namespace {
void Kv5BlockWritten()
{
    if (Wr5Errors > 0) --Wr5Errors;
    MemoAppend(Tekst(txt::mtOk));
    if (Wr5Block >= 32) {
        ++Wr5Block;
        SerialPort->G1.Tag = 14 * (Wr5Block - 32);
    } else {
        SerialPort->G1.Tag = 14 * Wr5Block;
        Kv5ChangedBlocks[Wr5Block] = 0;
        // The reference takes what was sent: an edit made meanwhile stays marked as changed.
        if (Wr5Sent.size() == 32) std::memcpy(&PanelImageRef[32 * Wr5Block], Wr5Sent.constData(), 32);
        PanelChanged();
        int next = Wr5Last + 1;
        for (int j = Wr5Block + 1; j <= Wr5Last; ++j)
            if (Kv5ChangedBlocks[j]) {
                next = j;
                break;
            }
        Wr5Block = std::uint16_t(next);
    }
    if (Wr5Block > Wr5Last) {
        GaugeFull();
        Settle();
        CommState = modem_ready_;
        ResultMessage = Tekst(txt::mtZapisanoDane);
        // An erase writes no settings: the reference copy is no more the panel's than before.
        if (Wr5Last == Kv5LastBlock) DataReadDone = true;
        MemoReset(ResultMessage);
        Deferred();
        Kv5PasswordsCheck();
        return;
    }
    SendKv5Write(Wr5Block);
}
}  // namespace

bool Kv5WritePartly() { return Wr5DataSent; }

void RetryKv5Write()
{
    MemoLine(Tekst(txt::mtPowtarzam));
    if (Wr5Errors < 3) {
        ++Wr5Errors;
    } else {
        Wr5Errors = 0;
        MemoLine(Tekst(txt::mtDuzoBledow));
    }
    SendKv5Write(ModemRepeat);
}
