#include "comm/UnitRdModem.h"
#include <cstring>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitRd5.h"
#include "comm/UnitWrModem.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/EventDecode.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "comm/CommHost.h"
#include "comm/Exchange.h"
#include "platform/T10Dlg.h"

std::uint16_t RdBlock = 0;
std::uint16_t RdSizeDefault = 3;
std::uint16_t RdSize = 3;
bool RdFirstPass = true;
std::uint16_t RdErrors = 0;
std::uint16_t RdStopBlock = 255;
std::int32_t RdNewestEvent = -1;
std::uint8_t RdFirstData[128] = {};
TEventReadBuffer RdEventArea{};

namespace {
// The working data when the last image read began (a read stores as it goes).
TPanelImage ImageBeforeRead{}, ImageRefBeforeRead{};
// The first pass's answer as it came (scrambled), to know it again.
QByteArray RdFirstRaw;
}
namespace modemxfer {
void KeepImagesBeforeRead()
{
    ImageBeforeRead = PanelImage;
    ImageRefBeforeRead = PanelImageRef;
}
}  // namespace modemxfer

TModemXferHooks &ModemXferHooks()
{
    static TModemXferHooks hooks;
    return hooks;
}

int LastImageBlockOf(int deviceType)
{
    if (deviceType >= 96 && deviceType <= 111) return 31;
    if (deviceType >= 6 && deviceType <= 15) return 51;
    return 47;
}

int LimitRunSize(int nb, int wb)
{
    const int m = nb % 16;
    if (m >= 9 && m <= 12) wb = std::min(wb, 2);
    else if (m == 13 || m == 14) wb = std::min(wb, 1);
    else if (m == 15) wb = 0;
    if (nb == 48) wb = std::min(wb, 2);
    else if (nb == 49 || nb == 50) wb = std::min(wb, 1);
    else if (nb == 51) wb = 0;
    return std::max(wb, 0);
}

namespace modemxfer {
void MemoLine(const QString &line)
{
    if (FormModProc) FormModProc->Memo1->Lines().Add(line);
}
void MemoAppend(const QString &text)
{
    if (FormModProc) FormModProc->Memo1->SetText(FormModProc->Memo1->Text() + text);
}
void MemoReset(const QString &line)
{
    if (!FormModProc) return;
    FormModProc->Memo1->Clear();
    FormModProc->Memo1->Lines().Add(line);
}
void Settle()
{
    if (ModemXferHooks().settleMs > 0 && SerialPort) SerialPort->Pause(ModemXferHooks().settleMs);
}
void Deferred()
{
    if (ModemHost().ShowDeferredMessage) ModemHost().ShowDeferredMessage();
}
void PanelChanged()
{
    if (ModemHost().PanelChanged) ModemHost().PanelChanged();
}
QByteArray ComputerPassword()
{
    QByteArray pwd(3, '\0');
    const int a = pv::has_komp.a;
    for (int i = 0; i < 3; ++i) pwd[i] = a != NoVarAddress && a + i < 1024 ? char(PanelImage[a + i]) : '\0';
    return pwd;
}
void SendFrame(std::uint8_t cmd, int wb, int nb, const QByteArray &data, int timeoutMs)
{
    const QByteArray pwd = ComputerPassword();
    const QByteArray f = BuildModemFrame(cmd, std::uint8_t(wb), std::uint8_t(nb),
                                         reinterpret_cast<const std::uint8_t *>(pwd.constData()), data);
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(timeoutMs);
    SerialPort->SendRequest(f);
}
QByteArray PeekHeader()
{
    QByteArray h(ModemReplyHeader, '\0');
    if (!SerialPort->PeekBytes(reinterpret_cast<std::uint8_t *>(h.data()), ModemReplyHeader)) return QByteArray();
    ScrambleFrame(h, ModemReplyHeader - 1, 4);
    return h;
}
QByteArray TakeReply(int n)
{
    QByteArray b(ModemReplyHeader + n, '\0');
    if (!SerialPort->PeekBytes(reinterpret_cast<std::uint8_t *>(b.data()), int(b.size()))) return QByteArray();
    SerialPort->SetTail(TSerialPort::RingAdd(SerialPort->Tail(), int(b.size())));
    ScrambleFrame(b, ModemReplyHeader - 1 + n, 4);
    return b;
}
void OfferNewPasswords()
{
    if (IdentifierAllowed(ReadIdentifier(PanelImage, QStringLiteral("KV")), QStringLiteral("KV"))) return;
    if (FormNewPswd) FormNewPswd->KeepComputerId = true;
    NewPasswordsNeeded = true;
}
void PutEventBytes(TEventReadBuffer &area, int base, const std::uint8_t *data, int n, std::int32_t &newest)
{
    for (int i = 0; i < n && base >= 0 && base + i < EventAddrOfs; ++i) {
        const int a = base + i;
        area[a] = data[i];
        area[EventAddrOfs + 2 * a] = std::uint8_t(a & 0xFF);
        area[EventAddrOfs + 2 * a + 1] = std::uint8_t(a >> 8);
        if (a == newest && i + 3 < n) {
            // The four bytes read as the same signed little-endian value the event file keeps.
            const std::uint32_t u = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (std::uint32_t(data[i + 3]) << 24);
            if (static_cast<double>(static_cast<std::int32_t>(u)) != EventsHost().StoredEventValue(0)) {
                LogLine(QStringLiteral("ZDARZENIA - brak ciągłości"));
                newest = -1;
            }
        }
    }
}
void StoreEventArea(const TEventReadBuffer &area)
{
    // A ring that cannot be put in order stores nothing; an earlier read's buffer is never taken.
    if (!UnrollEventRing(area, EventReadBuffer)) {
        LogLine(QStringLiteral("ZDARZENIA: brak znacznika najnowszego zdarzenia - nie zapisano"));
        ErrorMessage = Tekst(txt::EvRingEmpty);
        MemoReset(ErrorMessage);
        Deferred();
        return;
    }
    QString message;
    const TStoreResult r = EventsHost().StoreAndShow(EventFileName, EventReadBuffer, &message);
    if (r == TStoreResult::Stored) {
        ResultMessage = Tekst(txt::txOdczytanoZdarzenia);
        MemoReset(ResultMessage);
    } else {
        ErrorMessage = message;
        MemoReset(message);
    }
    Deferred();
}
}  // namespace modemxfer

using namespace modemxfer;

namespace {
// ---- the block read as an exchange ----------------------------------------------

TExchangeLink ReadLink;
}  // namespace

namespace modemxfer {
// A reply header as it came: its command, WB and NB descrambled; empty while fewer than 16 bytes.
QByteArray ClearHeader(const QByteArray &head)
{
    if (head.size() < ModemReplyHeader) return QByteArray();
    QByteArray h = head.left(ModemReplyHeader);
    ScrambleFrame(h, ModemReplyHeader - 1, 4);
    return h;
}
// The status byte: bit 7 is set in a refusal ("NG") and clear in every other reply.
bool StatusFits(const QByteArray &frame, bool ng) { return ((std::uint8_t(frame[4]) & 0x80) != 0) == ng; }
}  // namespace modemxfer

namespace {
std::uint8_t Cmd(const QByteArray &h) { return std::uint8_t(h[8]); }
int Wb(const QByteArray &h) { return std::uint8_t(h[9]); }
int Nb(const QByteArray &h) { return std::uint8_t(h[10]); }
}  // namespace

namespace modemxfer {

// "OK" with the data of a "u": the header gives their length (16 shl WB).
TAnswerForm BlockReplyForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("u");
    f.Begin = QByteArray("\x01OK", 3);
    f.Length = [](const QByteArray &head) {
        const QByteArray h = ClearHeader(head);
        if (h.isEmpty()) return 0;
        if (Cmd(h) != ModemCmd::Read || Wb(h) > 3) return -1;
        return ModemReplyHeader + (16 << Wb(h));
    };
    f.WellFormed = [](const QByteArray &frame) { return StatusFits(frame, false); };
    return f;
}
// "NG": the header alone, the command it refuses in it.
TAnswerForm ModemRefusalForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("NG");
    f.Begin = QByteArray("\x01NG", 3);
    f.FixedLength = ModemReplyHeader;
    f.WellFormed = [](const QByteArray &frame) { return StatusFits(frame, true); };
    return f;
}
// Replies of other commands that may still come (a late or doubled answer of the
// session's start, keep-alive, end): the header alone.
TAnswerForm OtherReplyForm(const char *st)
{
    TAnswerForm f;
    f.Name = QString::fromLatin1(st);
    f.Begin = QByteArray("\x01", 1) + st;
    f.Length = [](const QByteArray &head) {
        const QByteArray h = ClearHeader(head);
        if (h.isEmpty()) return 0;
        return Cmd(h) == ModemCmd::Read ? -1 : ModemReplyHeader;
    };
    f.Longest = ModemReplyHeader;
    return f;
}
TAnswerForm HeaderReplyForm(const char *st)
{
    TAnswerForm f = OtherReplyForm(st);
    f.WellFormed = [](const QByteArray &frame) { return StatusFits(frame, false); };
    return f;
}
}  // namespace modemxfer

namespace {
enum : int { FormBlock = 0, FormRefusal = 1 };

// "u" of run (wb, nb): repeatable (a read changes nothing in the panel). Its answer
// confirms the command, WB and NB asked; the panel's data may hold a header's bytes.
TExchange ReadExchange(const QByteArray &frame, int wb, int nb)
{
    TExchange x;
    x.Name = QStringLiteral("u NB=") + Hex2(std::uint16_t(nb)) + QStringLiteral(" WB=") + QString::number(wb);
    x.Request = frame;
    x.LogText = x.Name;  // the frame carries the computer password
    x.Forms = {BlockReplyForm(), ModemRefusalForm()};
    x.Foreign = {OtherReplyForm("OK"), OtherReplyForm("ST")};
    x.InnerAnswerMustBeWhole = true;
    x.Confirms = [wb, nb](int, const QByteArray &frame) {
        const QByteArray h = ClearHeader(frame);
        return Cmd(h) == ModemCmd::Read && Wb(h) == wb && Nb(h) == nb;
    };
    return x;
}

int Pass() { return RdFirstPass ? 1 : 2; }
bool EventRead() { return RdBlock >= 64; }
// The start block of an event read (the gauge counts from it).
int EventStart() { return RdStopBlock < 128 ? RdStopBlock : 64; }
int GaugeMark(int n)
{
    if (!EventRead()) return RdBlock * 32 + n;
    return 32 * ((RdBlock - EventStart() + 64) % 64) + n;
}

void EndEventRead()
{
    GaugeFull();
    Settle();
    CommState = modem_ready_;
    StoreEventArea(RdEventArea);
}

void EndDataRead()
{
    GaugeFull();
    Settle();
    CommState = modem_ready_;
    ResultMessage = Tekst(txt::txOdczytanoDane);
    MemoReset(ResultMessage);
    DataReadDone = true;
    const int rd = pv::_rev_date.a;
    PanelRevDate = !IsKv10Old(DeviceType) && rd != NoVarAddress && rd + 1 < 1024 ? PanelImageRef[rd + 1] : 0;
    PanelChanged();
    Deferred();
    OfferNewPasswords();
}

bool StopReached(int size)
{
    return RdBlock - (1 << size) < RdStopBlock && RdStopBlock <= RdBlock;
}
}  // namespace

void SendModemRead(int nbRequest, int wbRequest)
{
    if (nbRequest == 0) {
        KeepImagesBeforeRead();
        LastImageBlock = static_cast<std::uint16_t>(LastImageBlockOf(DeviceType));
        RdBlock = 0;
        RdSizeDefault = 3;
        RdFirstPass = true;
        RdErrors = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = (LastImageBlock + 1) * 32;
        SerialPort->G1.Position = 0;
        RdStopBlock = 255;
        RdNewestEvent = -1;
    } else if (nbRequest == 64) {
        RdSizeDefault = 3;
        RdEventArea.fill(0xFF);
        RdFirstPass = true;
        RdStopBlock = 128;
        int a = EventsHost().NewestEventAddress();
        if (a > 1023) a = -1;  // a stored address outside the memory: read it all
        RdNewestEvent = a;
        if (a >= 0) {
            RdBlock = static_cast<std::uint16_t>(64 + a / 16);
            RdStopBlock = RdBlock;
        } else {
            RdBlock = 64;
        }
        RdErrors = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 2048;
        SerialPort->G1.Position = 0;
    }
    RdSize = RdSizeDefault;
    ProgressStepMax = static_cast<std::uint16_t>(16 << RdSize);
    if ((nbRequest >= 1 && nbRequest <= LastImageBlock) || (nbRequest >= 65 && nbRequest <= 127))
        RdBlock = static_cast<std::uint16_t>(nbRequest);
    if (wbRequest >= 0 && wbRequest < 4) RdSize = static_cast<std::uint16_t>(wbRequest);
    RdSize = static_cast<std::uint16_t>(LimitRunSize(RdBlock, RdSize));
    const QByteArray pwd = ComputerPassword();
    const QByteArray frame = BuildModemFrame(ModemCmd::Read, std::uint8_t(RdSize), std::uint8_t(RdBlock),
                                             reinterpret_cast<const std::uint8_t *>(pwd.constData()));
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(ModemXferHooks().readTimeoutMs);
    ReadLink.Send(ReadExchange(frame, RdSize, RdBlock));
    LogLine(QStringLiteral("ODCZYT ") + QString::number(Pass()) + QStringLiteral(", NB=") + Hex2(RdBlock) +
            QStringLiteral(" WB=") + QString::number(RdSize));
    if (EventRead())
        MemoLine(Tekst(txt::mtOdczytZdarzen) + (RdFirstPass ? QStringLiteral(" . .       ") : QStringLiteral(" . . . . . ")));
    else
        MemoLine(Tekst(txt::mtOdczyt) +
                 (RdFirstPass ? QStringLiteral(". . . . .          ") : QStringLiteral(" . . . . . . . . . ")));
}

bool ModemReadAwaited() { return ReadLink.Awaiting(); }

void GiveUpModemRead() { ReadLink.GiveUp(); }

void HandleModemReadReply()
{
    if (CommState != modem_odczyt_ || !SerialPort) return;
    const TAnswerScan a = ReadLink.Take([] {
        if (CommState == modem_odczyt_) HandleModemReadReply();
    });
    for (const QByteArray &other : a.Others)
        LogLine(QStringLiteral("ODCZYT - inny blok: NB=") + Hex2(std::uint16_t(Nb(ClearHeader(other)))) +
                QStringLiteral(" WB=") + QString::number(Wb(ClearHeader(other))) + QStringLiteral(", pominięty"));
    if (a.Kind != TAnswerScan::Taken) {
        // A damaged answer with nothing after it: asked again at once.
        if (a.Kind == TAnswerScan::Nothing && a.Damaged > 0) {
            ReadLink.GiveUp();
            if (ModemHost().StopTimeout) ModemHost().StopTimeout();
            RetryModemRead();
        }
        return;
    }
    if (ModemHost().StopTimeout) ModemHost().StopTimeout();
    if (TModemSession *s = TModemSession::Current()) s->ResetKeepAlive();
    if (a.Form == FormRefusal) {
        QByteArray h = a.Frame;
        LastPanelError = ScrambleFrame(h, ModemReplyHeader - 1, 4);
        LogLine(MaskedHexCharDump(h, 5, 8));
        RetryModemRead();
        return;
    }
    const QByteArray &raw = a.Frame;
    const int n = int(raw.size()) - ModemReplyHeader;
    const int wb = RdSize;
    // The panel scrambles every answer from a key byte of its own: the answer taken last
    // again byte for byte (its key byte included) is that answer twice, not the next
    // reading. Dropped uncounted; the second pass's own answer is awaited, the expiry
    // count running on.
    if (!RdFirstPass && raw == RdFirstRaw) {
        LogLine(QStringLiteral("ODCZYT 2 - odpowiedź pierwszego odczytu powtórzona, pominięta"));
        ReadLink.Resume();
        if (ModemHost().StartTimeout) ModemHost().StartTimeout();
        if (SerialPort->Available() > 0) SerialPort->RunAsHandler([] { HandleModemReadReply(); });
        return;
    }
    // The key byte of the reading the second pass is to confirm.
    const bool sameKey = !RdFirstPass && RdFirstRaw.size() > 4 && ((std::uint8_t(raw[4]) ^ std::uint8_t(RdFirstRaw[4])) & 0x7F) == 0;
    QByteArray r = raw;
    ScrambleFrame(r, int(r.size()) - 1, 4);
    RdFirstRaw = raw;
    LogLine(QStringLiteral("ODCZYT ") + QString::number(Pass()) + QStringLiteral(" OK"));
    const auto *data = reinterpret_cast<const std::uint8_t *>(r.constData()) + ModemReplyHeader;
    if (RdFirstPass) {
        std::memcpy(RdFirstData, data, std::size_t(n));
        SerialPort->G1.Tag = GaugeMark(n);
        RdFirstPass = false;
        MemoAppend(Tekst(txt::mtOk));
        SendModemRead(ModemRepeat, ModemKeepSize);
        return;
    }
    if (std::memcmp(RdFirstData, data, std::size_t(n)) != 0) {
        std::memcpy(RdFirstData, data, std::size_t(n));
        LogLine(QStringLiteral("RD2<>RD1 !!!"));
        RetryModemRead();
        return;
    }
    if (sameKey) {
        // Both readings descrambled from one key: a byte lost or added in the header's unused
        // bytes shifts the data alike in both, so they agree on bytes the panel does not hold.
        // Only a reading from another key confirms: the second pass is asked again.
        LogLine(QStringLiteral("ODCZYT 2 - ten sam klucz co odczyt poprzedni, nie potwierdza"));
        SendModemRead(ModemRepeat, ModemKeepSize);
        return;
    }
    MemoAppend(Tekst(txt::mtOk));
    if (SessionOf(DeviceType) == TFamilySession::Kv10 && RdBlock == 15 && RdSize == 0 && WritePending) {
        const int a = pv::adr_man.a;
        if (a != NoVarAddress && a >= 240 && a + 1 < 256) {
            for (int k = 0; k < 2; ++k) PanelImage[a + k] = PanelImageRef[a + k] = data[a - 240 + k];
        }
        WritePending = false;
        PanelChanged();
        CommState = modem_zapis_;
        SendModemWrite(0);
        return;
    }
    const int blocks = 1 << wb;
    if (RdBlock + blocks - 1 <= LastImageBlock) {
        for (int i = 0; i < n; ++i) PanelImage[16 * RdBlock + i] = PanelImageRef[16 * RdBlock + i] = data[i];
    } else if (RdBlock >= 64 && RdBlock + blocks - 1 <= 127) {
        PutEventBytes(RdEventArea, 16 * (RdBlock - 64), data, n, RdNewestEvent);
    }
    if (RdErrors > 0) --RdErrors;
    SerialPort->G1.Tag = GaugeMark(n) + n;
    RdFirstPass = true;
    LogLine(QStringLiteral("ODCZYT - odczytano: ") + Hex2(RdBlock) + QLatin1Char('+') + QString::number(blocks));
    RdBlock = static_cast<std::uint16_t>(RdBlock + blocks);
    LogLine(QStringLiteral("ODCZYT - następny: ") + Hex2(RdBlock) + QStringLiteral(" (last:") + Hex2(RdStopBlock) +
            QLatin1Char(')'));
    if (RdNewestEvent >= 0 && RdStopBlock < 128 && UnrollEventRing(RdEventArea, EventReadBuffer)) {
        RdStopBlock = RdBlock;
        LogLine(QStringLiteral("ZDARZENIA - jast znacznik, koniec odczytu"));
    }
    if (RdBlock > 64 && StopReached(wb)) {
        EndEventRead();
        return;
    }
    if (RdBlock > 127) {
        RdBlock = 64;
        // A stop block of 64 ends the read after the wrap too.
        if (StopReached(wb)) {
            EndEventRead();
            return;
        }
    }
    if (RdBlock > LastImageBlock && RdBlock < 64) {
        EndDataRead();
        return;
    }
    SendModemRead(ModemRepeat, ModemKeepSize);
    if (RdBlock < 48) PanelChanged();
}

void RetryModemRead()
{
    MemoLine(Tekst(txt::mtPowtarzam));
    if (RdErrors < 2) {
        ++RdErrors;
    } else {
        RdErrors = 0;
        if (RdSizeDefault > 0) --RdSizeDefault;
    }
    SendModemRead(ModemRepeat, RdSizeDefault);
}

void RegisterModemTransfers()
{
    TModemHost &h = ModemHost();
    h.ModemReadReply = [] { HandleModemReadReply(); };
    h.ModemReadRetry = [] { RetryModemRead(); };
    h.ModemWriteReply = [] { HandleModemWriteReply(); };
    h.ModemWriteRetry = [] { RetryModemWrite(); };
    h.Kv5ReadReply = [] { HandleKv5ReadReply(); };
    h.Kv5ReadRetry = [] { RetryKv5Read(); };
    h.Kv5WriteReply = [] { HandleKv5WriteReply(); };
    h.Kv5WriteRetry = [] { RetryKv5Write(); };
    h.TransferLost = [] {
        // Only an image read has changed the data (the read of block 15 before a write stores at its end).
        const bool imageRead = SessionOf(DeviceType) == TFamilySession::Kv5 ? Rd5Block < 32 : RdBlock < 64 && !WritePending;
        if (CommState != modem_odczyt_ || !imageRead) return;
        PanelImage = ImageBeforeRead;
        PanelImageRef = ImageRefBeforeRead;
        LogLine(QStringLiteral("ODCZYT przerwany - dane jak przed odczytem"));
    };
}
