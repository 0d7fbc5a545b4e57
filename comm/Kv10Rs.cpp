#include "comm/Kv10Rs.h"
#include <array>
#include <cstring>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include "comm/Exchange.h"
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "comm/UnitIdList.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/EventDecode.h"
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "comm/CommHost.h"
#include "core/WindowHost.h"

std::uint8_t RsReadBlock = 0;
std::uint8_t RsReadRetries = 0;
std::uint8_t RsWriteBlock = 0;
std::uint8_t RsWriteRetries = 0;
bool RsBlockSent = false;
TEventReadBuffer EventRingImage{};

TKv10RsHooks &Kv10RsHooks()
{
    static TKv10RsHooks hooks;
    return hooks;
}

const QByteArray OkPattern("\x01OK.PCF", 7);
const QByteArray NgPattern("\x01NG.", 4);

TAnswerForm Kv10NgForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("NG");
    f.Begin = NgPattern;
    f.FixedLength = int(NgPattern.size());
    return f;
}

namespace {
constexpr int BlockReplySize = RsBlockReplySize;
constexpr int AckSize = RsAckSize;

void TellDeferred()
{
    CallHost(WindowHost().ShowDeferredMessage);
}

void Fail(int textId)
{
    CommState = stop_;
    WritePending = false;
    ErrorMessage = Tekst(textId);
    TellDeferred();
}

// Block 0 begins with the panel's version marker, "VER." and its type in two
// hexadecimal digits: a reply without it is a damaged one, not another type.
bool HasVersionMarker(const std::uint8_t *data)
{
    return std::memcmp(data, "VER.", 4) == 0 && HexDigit(char16_t(data[4])) >= 0 && HexDigit(char16_t(data[5])) >= 0;
}

void Kv10Settle()
{
    if (Kv10RsHooks().settleMs > 0 && SerialPort) SerialPort->Pause(Kv10RsHooks().settleMs);
}

// A variable's address when the current panel has it and n bytes fit from it.
int VarAddr(const Dl_Dt &v, int n)
{
    return v.a != NoVarAddress && v.a + n <= 1024 ? v.a : -1;
}

bool InField(int a, int start, int n) { return start >= 0 && a >= start && a < start + n; }

// A file of the data folder by name, its extension matched without regard to case.
QString DataFolderFile(const QString &baseName, const QString &ext)
{
    const QDir dir(DataDir);
    const QString wanted = baseName + QLatin1Char('.') + ext;
    if (dir.exists(wanted)) return dir.filePath(wanted);
    for (const QString &n : dir.entryList(QDir::Files))
        if (n.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return dir.filePath(wanted);
}

// After a settings read: find the panel's stored data file, put the panel's
// identifiers into the working image, report, and ask for new identifiers
// when these are refused.
void IdentifyPanel()
{
    const QString kv = ReadIdentifier(PanelImageRef, QStringLiteral("KV"));
    const QString pc = ReadIdentifier(PanelImageRef, QStringLiteral("PC"));
    const bool known = !DataFileName.isEmpty() && ReadIdentifier(PanelImage, QStringLiteral("KV")) == kv &&
                       ReadIdentifier(PanelImage, QStringLiteral("PC")) == pc;
    if (!known) {
        int found = 0;
        if (FormIdList) found = FormIdList->ListMatchingFiles(DeviceType, kv, pc);
        if (found == 0) {
            SetDataFileName(QString());
        } else if (FormIdList->exec() == QDialog::Accepted && !FormIdList->SelectedName().isEmpty()) {
            const TPanelImage kept = PanelImageRef;
            const std::uint8_t keptRevDate = PanelRevDate;  // the load sets the file's
            const QString path = DataFolderFile(FormIdList->SelectedName(),
                                                QStringLiteral("k") + IntToHexEven(DeviceType));
            LogLine(QStringLiteral("Identyfikacja: plik <") + QFileInfo(path).fileName() + QLatin1Char('>'));
            const int ok = Kv10RsHooks().loadDataFile ? Kv10RsHooks().loadDataFile(path) : 0;
            if (ok) {
                AddRecentFile(RecentFiles, path);
            } else {
                // The read data must never be saved over a file it did not come from.
                SetDataFileName(QString());
            }
            PanelImageRef = kept;
            PanelImage = kept;
            PanelRevDate = keptRevDate;
            DataReadDone = true;  // the data in the images are the panel's
            CallHost(WindowHost().PanelChanged);
        } else {
            SetDataFileName(QString());
        }
    }
    WriteIdentifier(QStringLiteral("KV"), kv);
    WriteIdentifier(QStringLiteral("PC"), pc);
    ResultMessage = Tekst(txt::txOdczytanoDane);
    TellDeferred();
    if (!IdentifierAllowed(ReadIdentifier(PanelImage, QStringLiteral("KV")), QStringLiteral("KV")) ||
        !IdentifierAllowed(ReadIdentifier(PanelImage, QStringLiteral("PC")), QStringLiteral("PC")))
        NewPasswordsNeeded = true;
}

void ReadRetry(const QString &what, int failText)
{
    ++RsReadRetries;
    LogLine(what + QString::number(RsReadRetries));
    if (RsReadRetries <= RsRetryLimit)
        SendRsRead(RsRepeatStep);
    else
        Fail(failText);
}

// Block 0 read before a write: keep the panel's adr_man bytes, check the version.
void WriteVersionCheck(const std::uint8_t *data)
{
    const int am = VarAddr(pv::adr_man, 2);
    if (am >= 0 && am + 1 < 256) {
        for (int k = 0; k < 2; ++k) {
            PanelImage[am + k] = data[am + k];
            PanelImageRef[am + k] = data[am + k];
        }
    }
    WritePending = false;
    const int version = data[5] >= '0' && data[5] <= '9' ? data[5] - '0' : 0;
    if ((!IsKv10Plus(DeviceType) && !IsKv10Plus(version)) || version == DeviceType) {
        CommState = zapis_;
        CallHost(SessionHost().RestartTimeout);
        SendRsWrite(0);
        return;
    }
    CommState = stop_;
    ResultMessage = Tekst(txt::txWersjaRozna) + QStringLiteral("\r(KV10V") + QString::number(DeviceType) +
                    QStringLiteral(" - KV10V") + QString::number(version) + QStringLiteral(")\r") +
                    Tekst(txt::txZapisNiemozliwy);
    LogLine(QStringLiteral("Wersja danych ") + QString::number(DeviceType) + QStringLiteral(", centrali ") +
            QString::number(version) + QStringLiteral(" - zapis niemożliwy"));
    TellDeferred();
}

// The settings blocks as read: stored into the images only once every block
// has come, so that a read that fails leaves the images as they were.
std::array<std::uint8_t, 1024> ReadBlocks{};

int LastSettingsBlock(int type) { return type < 6 ? 2 : 3; }

// The identifier fields kept in the working image, as placed when block 0 came.
int Block0Komp = -1, Block0Cent = -1;

void StoreSettingsBlock(int block, const std::uint8_t *data, int komp, int cent)
{
    for (int j = 0; j < 256; ++j) {
        const int a = block * 256 + j;
        PanelImageRef[a] = data[j];
        if (!InField(a, komp, 3) && !InField(a, cent, 3)) PanelImage[a] = data[j];
    }
}

void SettingsBlock(int block, const std::uint8_t *data)
{
    std::copy(data, data + 256, ReadBlocks.begin() + block * 256);
    CallHost(SessionHost().RestartTimeout);
    if (block == 0) {
        Block0Komp = VarAddr(pv::has_komp, 3);
        Block0Cent = VarAddr(pv::has_cent, 3);
        const int type = static_cast<int>(HexToInt(QString(QChar(data[4])) + QChar(data[5])));
        if (type != DeviceType) SetDataFileName(QString());
        if (!IsKv10(type)) {
            Fail(txt::txTypNieznany);
            return;
        }
        if (!SelectPanelType(type)) return;  // reported; the state is stop_
    }
    const int last = LastSettingsBlock(DeviceType);
    if (block < last) {
        SendRsRead(block + 1);
        SerialPort->G1.Tag = (block + 1) * BlockReplySize;
        return;
    }
    // Every block has come: the images take them.
    StoreSettingsBlock(0, ReadBlocks.data(), Block0Komp, Block0Cent);
    for (int b = 1; b <= last; ++b)
        StoreSettingsBlock(b, ReadBlocks.data() + b * 256, VarAddr(pv::has_komp, 3), VarAddr(pv::has_cent, 3));
    CallHost(WindowHost().PanelChanged);
    const int rd = VarAddr(pv::_rev_date, 2);
    PanelRevDate = IsKv10Plus(DeviceType) && rd >= 0 ? PanelImageRef[rd + 1] : 0;
    GaugeFull();
    Kv10Settle();
    CommState = stop_;
    DataReadDone = true;
    LogLine(QStringLiteral("Odczyt danych zakończony"));
    IdentifyPanel();
}

void EventBlock(int block, const std::uint8_t *data)
{
    for (int j = 0; j < 256; ++j) {
        const int p = (block - 4) * 256 + j;
        EventRingImage[p] = data[j];
        EventRingImage[1024 + 2 * p] = static_cast<std::uint8_t>(p & 0xFF);
        EventRingImage[1024 + 2 * p + 1] = static_cast<std::uint8_t>(p >> 8);
    }
    CallHost(SessionHost().RestartTimeout);
    if (block < 7) {
        SendRsRead(block + 1);
        SerialPort->G1.Tag = (block - 3) * BlockReplySize;
        return;
    }
    GaugeFull();
    CommState = stop_;
    if (!UnrollEventRing(EventRingImage, EventReadBuffer)) {
        // Nothing stored: the buffer of an earlier read must not be taken for this one.
        LogLine(QStringLiteral("ZDARZENIA: brak znacznika najnowszego zdarzenia - nie zapisano"));
        ErrorMessage = Tekst(txt::EvRingEmpty);
        TellDeferred();
        return;
    }
    QString message;
    const TStoreResult r = EventsHost().StoreAndShow(EventFileName, EventReadBuffer, &message);
    if (r == TStoreResult::Stored)
        ResultMessage = Tekst(txt::txOdczytanoZdarzenia);
    else
        ErrorMessage = message;
    TellDeferred();
}
}  // namespace

// ---- exchanges ----------------------------------------------------------------

namespace {
TExchangeLink RsLink;

// The panel sends a reply's bytes back to back: a pause inside one longer than a
// few characters' time and a margin for the port's driver means it was cut.
int AnswerGapMs() { return TExchange::BackToBackGapMs(); }

QByteArray Command(const char *letters, char last)
{
    QByteArray f("\x01", 1);
    f += letters;
    f += last;
    f += '\r';
    return f;
}

// 0x01 "OK.PCF", the block digit, a byte, 256 data bytes and their XOR: the
// panel sends nothing after it until it is asked again.
TAnswerForm BlockForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("block");
    f.Begin = OkPattern;
    f.FixedLength = BlockReplySize;
    f.QuietAfter = true;
    f.WellFormed = [](const QByteArray &b) { return b[7] >= '0' && b[7] <= '7' && XorOf(b, 9, BlockReplySize) == 0; };
    return f;
}

// 0x01 "OK.PCF", the digit, a byte.
TAnswerForm AckForm()
{
    TAnswerForm f;
    f.Name = QStringLiteral("OK");
    f.Begin = OkPattern;
    f.FixedLength = AckSize;
    return f;
}

enum : int { FormOk = 0, FormNg = 1 };

TExchange ReadExchange(int block)
{
    TExchange x;
    x.MaxGapMs = AnswerGapMs();
    x.Name = QStringLiteral("RD.PCF") + QChar('0' + block);
    x.Request = Command("RD.PCF", char('0' + block));
    x.Forms = {BlockForm(), Kv10NgForm()};
    return x;
}

// WR.PCFn: once taken, the panel waits for 257 bytes, so it is never sent again
// unless the panel is known to take commands (see the recovery below).
TExchange WriteCommandExchange(int block)
{
    TExchange x;
    x.MaxGapMs = AnswerGapMs();
    x.Name = QStringLiteral("WR.PCF") + QChar('0' + block);
    x.Request = Command("WR.PCF", char('0' + block));
    x.Forms = {AckForm(), Kv10NgForm()};
    x.Foreign = {BlockForm()};  // a late or doubled reply of the version read
    x.Repeatable = false;
    return x;
}

TExchange DataExchange(int block, const QByteArray &bytes)
{
    TExchange x;
    x.MaxGapMs = AnswerGapMs();
    x.Name = QStringLiteral("blok ") + QString::number(block);
    x.Request = bytes;
    x.Forms = {AckForm(), Kv10NgForm()};
    x.Foreign = {BlockForm()};
    x.Repeatable = false;
    x.LogText = x.Name;
    return x;
}

// The recovery after a write step was not answered: 257 bytes without a 0x01
// and with a check byte that fails. A panel waiting for a data block takes them
// as one, refuses it ("NG.") and takes commands again; a panel taking commands
// finds no command in them and drops them. Either way the panel takes commands
// afterwards, and nothing is stored.
// Its first byte is not 0x00 and every byte after it is: the bytes that complete a
// block begun (a byte of it lost on the way) pass the panel's check only where the
// lost bytes' XOR is 0x55, never for lost 0x00s (a break or a framing error), and the
// 257 bytes taken whole fail it.
QByteArray FlushBytes()
{
    QByteArray b(257, '\0');
    b[0] = char(0x55);
    return b;
}

// The flush and a read of the block behind it: the read's answer comes last,
// from a panel that takes commands, once every answer of the steps before has
// come (a refusal of the flush among them). Safe to send again.
TExchange SyncExchange(int block)
{
    TExchange x;
    x.MaxGapMs = AnswerGapMs();
    x.Name = QStringLiteral("flush, RD.PCF") + QChar('0' + block);
    x.Request = FlushBytes() + Command("RD.PCF", char('0' + block));
    x.Forms = {BlockForm(), Kv10NgForm()};
    x.Foreign = {AckForm()};  // late answers of the step given up
    x.LogText = x.Name;
    return x;
}

// WM.RSTX ends the write once every block is in the panel: it is sent again
// after a time-out (a second end only restarts the panel on the same data).
TExchange EndExchange()
{
    TExchange x;
    x.MaxGapMs = AnswerGapMs();
    x.Name = QStringLiteral("WM.RSTX");
    x.Request = Command("WM.RST", 'X');
    x.Forms = {AckForm(), Kv10NgForm()};
    x.Foreign = {BlockForm()};
    return x;
}

// ---- the write's steps ------------------------------------------------------

enum class TWritePhase { Command, Data, Flush, Verify, End };
TWritePhase WritePhase = TWritePhase::Command;
// A data block went out: the panel may hold part of the new data.
bool WriteTouched = false;
int WriteWaits = 0;  // expiries of the current step
QByteArray SentBlock;

int LastWriteBlock() { return LastSettingsBlock(DeviceType); }

QString WriteFailText(const QString &reason)
{
    return WriteTouched ? reason + QLatin1Char('\r') + Tekst(txt::txZapisCzesciowy) : reason;
}

// A write ended before its end command: the panel may be left waiting for a
// data block (WR.PCFn taken, its block lost). The flush ends that wait, so that
// the next command is taken as one; it is sent alone, nothing awaits its answer.
void EndDataPhase()
{
    if (CommState != zapis_ || WritePhase == TWritePhase::End || !SerialPort) return;
    SerialPort->SendQueued(FlushBytes());
    LogLine(QStringLiteral("Tx flush (write ended)"));
}

void WriteFail(const QString &reason)
{
    EndDataPhase();
    RsLink.GiveUp();
    CommState = stop_;
    WritePending = false;
    ErrorMessage = WriteFailText(reason);
    WriteTouched = false;
    TellDeferred();
}

void SendWriteCommand()
{
    WritePhase = TWritePhase::Command;
    WriteWaits = 0;
    RsBlockSent = false;
    RsLink.Send(WriteCommandExchange(RsWriteBlock));
    LogLine(QStringLiteral("Tx WR.PCF") + QChar('0' + RsWriteBlock));
    SerialPort->G1.Position = (RsWriteBlock % 4) * 20 + 10;
    ProgressStepMax = 200;
}

void SendSync()
{
    WritePhase = TWritePhase::Flush;
    WriteWaits = 0;
    RsLink.Send(SyncExchange(RsWriteBlock));
    LogLine(QStringLiteral("Tx flush, RD.PCF") + QChar('0' + RsWriteBlock));
}

void SendVerify()
{
    WritePhase = TWritePhase::Verify;
    WriteWaits = 0;
    RsLink.Send(ReadExchange(RsWriteBlock));
    LogLine(QStringLiteral("Tx RD.PCF") + QChar('0' + RsWriteBlock) + QStringLiteral(" (verify)"));
}

// A counted failure of the step: the step again, through the recovery while
// the panel may be waiting for a data block.
void WriteStepFailed(const QString &what)
{
    ++RsWriteRetries;
    LogLine(what + QString::number(RsWriteRetries));
    if (RsWriteRetries > RsRetryLimit) {
        WriteFail(Tekst(txt::txBladZapis));
        return;
    }
    if (WritePhase == TWritePhase::End) {
        RsLink.Send(EndExchange());
        LogLine(QStringLiteral("Tx WM.RSTX"));
    } else {
        // A refusal may be a line fault, the panel waiting for its block: WR.PCFn
        // goes again only once the panel has answered the read behind a flush.
        SendSync();
    }
}

void WriteBlockDone()
{
    for (int j = 0; j < 256; ++j) PanelImageRef[RsWriteBlock * 256 + j] = PanelImage[RsWriteBlock * 256 + j];
    CallHost(WindowHost().PanelChanged);
    CallHost(SessionHost().RestartTimeout);
    SendRsWrite(RsWriteBlock >= LastWriteBlock() ? RsWriteEndStep : RsWriteBlock + 1);
}

void WriteAnswer(const TAnswerScan &a)
{
    const QByteArray &f = a.Frame;
    const char digit = char('0' + RsWriteBlock);
    switch (WritePhase) {
    case TWritePhase::Command:
        if (a.Form == FormNg) return WriteStepFailed(QStringLiteral("NG, cnt="));
        if (f[7] != digit)
            return WriteStepFailed(QStringLiteral("Rx bad NrPcf, nr=") + QChar(IsPrintableChar(f[7]) ? f[7] : '?') +
                                   QStringLiteral(", cnt="));
        {
            // The panel waits for the block: its 256 bytes and their XOR.
            SentBlock = QByteArray(257, '\0');
            std::uint8_t x = 0;
            for (int j = 0; j < 256; ++j) {
                const std::uint8_t v = PanelImage[RsWriteBlock * 256 + j];
                SentBlock[j] = static_cast<char>(v);
                x ^= v;
            }
            SentBlock[256] = static_cast<char>(x);
            WritePhase = TWritePhase::Data;
            WriteWaits = 0;
            WriteTouched = true;
            RsBlockSent = true;
            RsLink.Send(DataExchange(RsWriteBlock, SentBlock));
            LogLine(QStringLiteral("Tx blok ") + QString::number(RsWriteBlock));
        }
        return;
    case TWritePhase::Data:
        if (a.Form == FormNg) return WriteStepFailed(QStringLiteral("NG, cnt="));
        if (f[7] != digit)
            return WriteStepFailed(QStringLiteral("Rx bad NrPcf, nr=") + QChar(IsPrintableChar(f[7]) ? f[7] : '?') +
                                   QStringLiteral(", cnt="));
        // The same nine bytes answer WR.PCFn: the block is read back before it counts.
        SendVerify();
        return;
    case TWritePhase::Flush:
        if (a.Form == FormNg) return WriteStepFailed(QStringLiteral("NG, cnt="));
        if (f[7] != digit) return WriteStepFailed(QStringLiteral("Rx bad NrPcf (flush), cnt="));
        // The panel answered the read: it takes commands, nothing before is still coming.
        LogLine(QStringLiteral("Rx blok ") + QString::number(RsWriteBlock) + QStringLiteral(" (flush)"));
        SendWriteCommand();
        return;
    case TWritePhase::Verify:
        if (a.Form == FormNg) return WriteStepFailed(QStringLiteral("NG (verify), cnt="));
        if (f[7] != digit) return WriteStepFailed(QStringLiteral("Rx bad NrPcf (verify), cnt="));
        if (f.mid(9, 256) != SentBlock.left(256)) return WriteStepFailed(QStringLiteral("Rx verify differs, cnt="));
        LogLine(QStringLiteral("Rx blok ") + QString::number(RsWriteBlock) + QStringLiteral(" verified"));
        WriteBlockDone();
        return;
    case TWritePhase::End:
        if (a.Form == FormNg) return WriteStepFailed(QStringLiteral("NG, cnt="));
        RsLink.Done();
        GaugeFull();
        Kv10Settle();
        CommState = stop_;
        DataReadDone = true;  // the images now hold what the panel holds
        LogLine(QStringLiteral("Zapis danych zakończony"));
        WriteTouched = false;
        ResultMessage = Tekst(txt::txZapisanoDane);
        TellDeferred();
        return;
    }
}
}  // namespace

namespace {
// The block's first reading, awaiting a second one that agrees (empty: none yet).
// A one-byte check cannot tell a block whose lost byte came back elsewhere (a 0x00
// lost, another inserted or joined from the line): a block counts only once two
// readings of it agree. The cost: every block is read twice.
QByteArray FirstReading;
// sync: after a time-out the read goes behind the flush, which ends a data phase
// the panel may still be in (a write before that ended with its block lost).
void SendRead(int block, bool sync);
}

void SendRsRead(int block) { SendRead(block, false); }

namespace {
void SendRead(int block, bool sync)
{
    if (block < 8) {
        RsReadBlock = static_cast<std::uint8_t>(block < 0 ? 0 : block);
        RsReadRetries = 0;
        FirstReading.clear();
    }
    if ((CommState == odczyt_ && RsReadBlock > 3) || (CommState == zda_odczyt_ && (RsReadBlock < 4 || RsReadBlock > 7)) ||
        RsReadBlock > 7) {
        RsLink.GiveUp();
        Fail(txt::txBladBlokOdczyt);
        return;
    }
    if (RsReadBlock == 0 || RsReadBlock == 4) {
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 4 * BlockReplySize;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = BlockReplySize;
    RsLink.Send(sync ? SyncExchange(RsReadBlock) : ReadExchange(RsReadBlock));
    LogLine(QString::fromLatin1(sync ? "Tx flush, RD.PCF" : "Tx RD.PCF") + QChar('0' + RsReadBlock));
}
}  // namespace

void HandleRsReadReply()
{
    if (CommState != odczyt_ && CommState != zda_odczyt_) return;
    const TAnswerScan a = RsLink.Take([] { HandleRsReadReply(); });
    if (a.Kind != TAnswerScan::Taken) {
        // A damaged answer with nothing after it: asked again at once.
        if (a.Kind == TAnswerScan::Nothing && a.Damaged > 0) {
            RsLink.GiveUp();
            ReadRetry(QStringLiteral("Rx bad CRC, cnt="), txt::txBladRxOdczyt);
        }
        return;
    }
    if (a.Form == FormNg) {
        // A positive reply right behind the refusal is the one that counts.
        if (Unread(*SerialPort).contains(OkPattern)) {
            RsLink.Resume();
            HandleRsReadReply();
            return;
        }
        ReadRetry(QStringLiteral("NG, cnt="), txt::txBladTxOdczyt);
        return;
    }
    const QByteArray &r = a.Frame;
    // The reply must carry the block asked for; any other digit is a bad reply.
    if (r[7] != '0' + RsReadBlock) {
        LogLine(QStringLiteral("Rx bad NrPcf, nr=") + QChar(IsPrintableChar(r[7]) ? r[7] : '?'));
        ReadRetry(QStringLiteral("Rx bad NrPcf, cnt="), txt::txBladRxOdczyt);
        return;
    }
    const int block = r[7] - '0';
    const auto *data = reinterpret_cast<const std::uint8_t *>(r.constData()) + 9;
    if (block == 0 && !HasVersionMarker(data)) {
        ReadRetry(QStringLiteral("Rx bad VER, cnt="), txt::txBladRxOdczyt);
        return;
    }
    if (FirstReading.isEmpty()) {
        FirstReading = r;
        LogLine(QStringLiteral("Rx blok ") + QString::number(block) + QStringLiteral(" (1)"));
        CallHost(SessionHost().RestartTimeout);
        SendRead(RsRepeatStep, false);
        return;
    }
    if (FirstReading != r) {
        // The readings differ: the later one awaits a reading that agrees with it.
        FirstReading = r;
        ReadRetry(QStringLiteral("Rx readings differ, cnt="), txt::txBladRxOdczyt);
        return;
    }
    FirstReading.clear();
    RsReadRetries = 0;
    LogLine(QStringLiteral("Rx blok ") + QString::number(block) + QStringLiteral(" OK"));
    if (block == 0 && WritePending) {
        WriteVersionCheck(data);
        return;
    }
    if (block <= 3 && CommState == odczyt_)
        SettingsBlock(block, data);
    else if (block >= 4 && CommState == zda_odczyt_)
        EventBlock(block, data);
}

void RsReadTimeout()
{
    RsLink.GiveUp();
    SendRead(RsRepeatStep, true);
}

void SendRsWrite(int block)
{
    if (block < 9) {
        RsWriteBlock = static_cast<std::uint8_t>(block < 0 ? 0 : block);
        RsWriteRetries = 0;
    }
    if (IsKv10Telim(DeviceType) && !DataReadDone) {
        PanelImage[826] = 0x33;
        PanelImage[827] = 0x33;
    }
    // Only the settings blocks and the end command are ever written.
    if (RsWriteBlock > 3 && RsWriteBlock != RsWriteEndStep) {
        WriteFail(Tekst(txt::txBladBlokZapis));
        return;
    }
    if (RsWriteBlock == 0) {
        SerialPort->G1.Tag = -1;
        SerialPort->G1.Max = 60;
        if (block == 0) WriteTouched = false;
    }
    if (RsWriteBlock == RsWriteEndStep) {
        RsBlockSent = true;
        SendRsWriteEnd();
        return;
    }
    if (block == RsRepeatStep) {
        // Never WR.PCFn blindly again: the panel may be waiting for its block.
        RsWriteTimeout();
        return;
    }
    SendWriteCommand();
}

void SendRsWriteEnd()
{
    WritePhase = TWritePhase::End;
    WriteWaits = 0;
    RsLink.Send(EndExchange());
    LogLine(QStringLiteral("Tx WM.RSTX"));
}

void HandleRsWriteReply()
{
    if (CommState != zapis_) return;
    const TAnswerScan a = RsLink.Take([] { HandleRsWriteReply(); });
    if (a.Kind == TAnswerScan::Taken) WriteAnswer(a);
}

void RsWriteTimeout()
{
    ++WriteWaits;
    switch (WritePhase) {
    case TWritePhase::Command:
    case TWritePhase::Data:
        // A late answer is awaited for one more interval; then the recovery.
        if (WriteWaits < 2) {
            LogLine(QStringLiteral("Rs Timeout: answer awaited (WR.PCF") + QChar('0' + RsWriteBlock) + QLatin1Char(')'));
            return;
        }
        SendSync();
        return;
    case TWritePhase::Flush:
    case TWritePhase::Verify:
        // Not answered: the panel may be waiting for a block (a byte lost on the way).
        SendSync();
        return;
    case TWritePhase::End:
        SendRsWriteEnd();
        return;
    }
}

QString RsWriteFailText(const QString &reason)
{
    return CommState == zapis_ ? WriteFailText(reason) : reason;
}

void RsSessionEnd()
{
    FirstReading.clear();
    EndDataPhase();
    RsLink.GiveUp();
    WriteTouched = false;
}

int RsAwaitedReplySize()
{
    if (CommState == zapis_ && WritePhase == TWritePhase::Verify) return BlockReplySize;
    return CommState == zapis_ ? AckSize : BlockReplySize;
}

void RegisterKv10RsRoutes(TSerialPort &link)
{
    TLinkRouteHandler rd;
    rd.Run = [](const QByteArray &) { HandleRsReadReply(); };
    link.SetRoute(TLinkRoute::RsRead, rd);
    TLinkRouteHandler wr;
    wr.Run = [](const QByteArray &) { HandleRsWriteReply(); };
    link.SetRoute(TLinkRoute::RsWrite, wr);
}
