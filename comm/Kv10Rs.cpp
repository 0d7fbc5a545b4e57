#include "comm/Kv10Rs.h"
#include <cstring>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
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

// Every frame sent is a request: its reply is counted from a header that came after it.
void SendCommand(const char *letters, char last)
{
    QByteArray f("\x01", 1);
    f += letters;
    f += last;
    f += '\r';
    SerialPort->SendRequest(f);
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

void WriteRetry(const QString &logText)
{
    ++RsWriteRetries;
    LogLine(logText);
    if (RsWriteRetries <= RsRetryLimit)
        SendRsWrite(RsRepeatStep);
    else
        Fail(txt::txBladZapis);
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
    if ((DeviceType <= 3 && version <= 3) || version == DeviceType) {
        CommState = zapis_;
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

void SettingsBlock(int block, const std::uint8_t *data)
{
    const int komp = VarAddr(pv::has_komp, 3);
    const int cent = VarAddr(pv::has_cent, 3);
    for (int j = 0; j < 256; ++j) {
        const int a = block * 256 + j;
        PanelImageRef[a] = data[j];
        if (!InField(a, komp, 3) && !InField(a, cent, 3)) PanelImage[a] = data[j];
    }
    CallHost(WindowHost().PanelChanged);
    CallHost(SessionHost().RestartTimeout);
    if (block == 0) {
        const int type = static_cast<int>(HexToInt(QString(QChar(data[4])) + QChar(data[5])));
        if (type != DeviceType) SetDataFileName(QString());
        if (!IsKv10(type)) {
            Fail(txt::txTypNieznany);
            return;
        }
        if (!SelectPanelType(type)) return;  // reported; the state is stop_
    }
    if (block == 2) {
        const int rd = VarAddr(pv::_rev_date, 2);
        PanelRevDate = DeviceType > 3 && rd >= 0 ? PanelImageRef[rd + 1] : 0;
    }
    const int last = DeviceType < 6 ? 2 : 3;
    if (block < last) {
        SendRsRead(block + 1);
        SerialPort->G1.Tag = (block + 1) * BlockReplySize;
        return;
    }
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

void SendRsRead(int block)
{
    if (block < 8) {
        RsReadBlock = static_cast<std::uint8_t>(block < 0 ? 0 : block);
        RsReadRetries = 0;
    }
    if ((CommState == odczyt_ && RsReadBlock > 3) || (CommState == zda_odczyt_ && (RsReadBlock < 4 || RsReadBlock > 7)) ||
        RsReadBlock > 7) {
        Fail(txt::txBladBlokOdczyt);
        return;
    }
    if (RsReadBlock == 0 || RsReadBlock == 4) {
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 4 * BlockReplySize;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = BlockReplySize;
    SendCommand("RD.PCF", static_cast<char>('0' + RsReadBlock));
    LogLine(QStringLiteral("Tx RD.PCF") + QChar('0' + RsReadBlock));
}

// Finds the reply header: true with the tail at "OK.PCF"; an "NG." reply is
// dropped and reported through onNg; false while neither has arrived.
template <class OnNg>
static bool FindOkReply(TSerialPort &sp, OnNg onNg)
{
    const std::int32_t ok = sp.FindPattern(OkPattern);
    if (ok >= 0) {
        sp.SetTail(ok);
        return true;
    }
    const std::int32_t ng = sp.FindPattern(NgPattern);
    if (ng >= 0) {
        sp.SetTail(TSerialPort::RingAdd(ng, 1));
        onNg();
    }
    return false;
}

void HandleRsReadReply()
{
    TSerialPort &sp = *SerialPort;
    if (!FindOkReply(sp, [] { ReadRetry(QStringLiteral("NG, cnt="), txt::txBladTxOdczyt); })) return;
    if (sp.Available() < BlockReplySize) return;
    std::uint8_t r[BlockReplySize];
    sp.ReadBytes(r, BlockReplySize);
    std::uint8_t x = 0;
    for (int i = 9; i < BlockReplySize; ++i) x ^= r[i];
    if (x != 0) {
        ReadRetry(QStringLiteral("Rx bad CRC, cnt="), txt::txBladRxOdczyt);
        return;
    }
    // The reply must carry the block asked for; any other digit is a bad reply.
    if (r[7] != '0' + RsReadBlock) {
        LogLine(QStringLiteral("Rx bad NrPcf, nr=") + QChar(IsPrintableChar(r[7]) ? r[7] : '?'));
        ReadRetry(QStringLiteral("Rx bad NrPcf, cnt="), txt::txBladRxOdczyt);
        return;
    }
    const int block = r[7] - '0';
    const std::uint8_t *data = r + 9;
    if (block == 0 && !HasVersionMarker(data)) {
        ReadRetry(QStringLiteral("Rx bad VER, cnt="), txt::txBladRxOdczyt);
        return;
    }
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

void SendRsWrite(int block)
{
    if (block < 9) {
        RsWriteBlock = static_cast<std::uint8_t>(block < 0 ? 0 : block);
        RsWriteRetries = 0;
    }
    if (DeviceType >= 6 && DeviceType <= 15 && !DataReadDone) {
        PanelImage[826] = 0x33;
        PanelImage[827] = 0x33;
    }
    // Only the settings blocks and the end command are ever written.
    if (RsWriteBlock > 3 && RsWriteBlock != RsWriteEndStep) {
        Fail(txt::txBladBlokZapis);
        return;
    }
    if (RsWriteBlock == 0) {
        SerialPort->G1.Tag = -1;
        SerialPort->G1.Max = 60;
    }
    if (RsWriteBlock == RsWriteEndStep) {
        RsBlockSent = true;
        SendRsWriteEnd();
        return;
    }
    RsBlockSent = false;
    SendCommand("WR.PCF", static_cast<char>('0' + RsWriteBlock));
    LogLine(QStringLiteral("Tx WR.PCF") + QChar('0' + RsWriteBlock));
    SerialPort->G1.Position = (RsWriteBlock % 4) * 20 + 10;
    ProgressStepMax = 200;
}

void SendRsWriteEnd()
{
    SendCommand("WM.RST", 'X');
    LogLine(QStringLiteral("Tx WM.RSTX"));
}

void HandleRsWriteReply()
{
    TSerialPort &sp = *SerialPort;
    if (!FindOkReply(sp, [] { WriteRetry(QStringLiteral("NG, cnt=") + QString::number(RsWriteRetries + 1)); }))
        return;
    if (sp.Available() < AckSize) return;
    std::uint8_t r[AckSize];
    sp.ReadBytes(r, AckSize);
    if (RsWriteBlock != RsWriteEndStep && r[7] != '0' + RsWriteBlock) {
        WriteRetry(QStringLiteral("Rx bad NrPcf, nr=") + QChar(IsPrintableChar(r[7]) ? r[7] : '?'));
        return;
    }
    if (!RsBlockSent) {
        CallHost(SessionHost().StopTimeout);
        QByteArray b(257, '\0');
        std::uint8_t x = 0;
        for (int j = 0; j < 256; ++j) {
            const std::uint8_t v = PanelImage[RsWriteBlock * 256 + j];
            b[j] = static_cast<char>(v);
            x ^= v;
        }
        b[256] = static_cast<char>(x);
        sp.SendRequest(b);
        RsBlockSent = true;
        LogLine(QStringLiteral("Tx blok ") + QString::number(RsWriteBlock));
        return;
    }
    if (RsWriteBlock == RsWriteEndStep) {
        GaugeFull();
        Kv10Settle();
        CommState = stop_;
        DataReadDone = true;  // the images now hold what the panel holds
        LogLine(QStringLiteral("Zapis danych zakończony"));
        ResultMessage = Tekst(txt::txZapisanoDane);
        TellDeferred();
        return;
    }
    for (int j = 0; j < 256; ++j) PanelImageRef[RsWriteBlock * 256 + j] = PanelImage[RsWriteBlock * 256 + j];
    CallHost(WindowHost().PanelChanged);
    const int last = DeviceType < 6 ? 2 : 3;
    SendRsWrite(RsWriteBlock >= last ? RsWriteEndStep : RsWriteBlock + 1);
    CallHost(SessionHost().RestartTimeout);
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
