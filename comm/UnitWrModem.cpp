#include "comm/UnitWrModem.h"
#include <algorithm>
#include <cstring>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/CommHost.h"
#include "comm/UnitRdModem.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/T10Dlg.h"

std::uint8_t ChangedBlocks[64] = {};
std::uint16_t WrBlock = 0;
std::uint16_t WrSize = 3;
std::uint16_t WrSizeLimit = 3;
std::uint16_t WrErrors = 0;
std::uint8_t WrPhase = 1;

namespace {
bool WrDataSent = false;   // a "Z" of this write went out
int WrErrorsInRow = 0;     // errors since the last verified run
constexpr std::uint8_t PhaseCmds[5] = {0, ModemCmd::Write1, ModemCmd::Write2, ModemCmd::Read, ModemCmd::Finish};
}  // namespace

bool ModemWriteAwaits(std::uint8_t cmd) { return WrPhase >= 1 && WrPhase <= 4 && PhaseCmds[WrPhase] == cmd; }
bool ModemWritePartly() { return WrDataSent; }

using namespace modemxfer;

TWriteTableHooks &WriteTableHooks()
{
    static TWriteTableHooks h;
    return h;
}

namespace {
int Bits(std::uint8_t m, int count)
{
    int s = 0;
    for (int j = 0; j < count; ++j) s += (m >> j) & 1;
    return s;
}
void RefreshTable()
{
    if (WriteTableHooks().refresh) WriteTableHooks().refresh();
}
bool Ask(const QString &text)
{
    CommState = modem_ready_;
    if (T10Dlg::Message(text, T10Dlg::Confirmation, true) != T10Dlg::Yes) return false;
    CommState = modem_zapis_;
    return true;
}
int GaugeLeft() { return SerialPort->G1.Max - 48 * CountChangedBlocks(); }
}  // namespace

TRunFigures RunFigures(std::uint8_t mask)
{
    TRunFigures f;
    f.f2 = 25 * Bits(mask, 2);
    f.f4 = (100 * Bits(mask, 4)) / 6;
    f.f8 = (100 * Bits(mask, 8)) / 10;
    return f;
}

QString RunFiguresText(const TRunFigures &f)
{
    return QStringLiteral("1: 33% 2: ") + QString::number(f.f2) + QStringLiteral("% 4: ") + QString::number(f.f4) +
           QStringLiteral("% 8: ") + QString::number(f.f8) + QLatin1Char('%');
}

int ChooseWriteBlockSize(std::uint8_t mask)
{
    const TRunFigures f = RunFigures(mask);
    int wb = 0, best = f.f1;
    const int figs[3] = {f.f2, f.f4, f.f8};
    for (int k = 0; k < 3; ++k)
        if (figs[k] >= best) {
            best = figs[k];
            wb = k + 1;
        }
    return wb;
}

TWriteRun NextWriteBlock(const std::uint8_t changed[64], int last, int sizeLimit)
{
    TWriteRun r;
    last = std::clamp(last, 0, 63);
    r.nb = last + 1;
    for (int b = 0; b <= last; ++b)
        if (changed[b]) {
            r.nb = b;
            break;
        }
    for (int j = 0; j < 8; ++j)
        if (r.nb + j < 64 && changed[r.nb + j]) r.mask = std::uint8_t(r.mask | (1 << j));
    r.wb = ChooseWriteBlockSize(r.mask);
    r.wb = LimitRunSize(r.nb, r.wb);
    r.wb = std::min(r.wb, sizeLimit);
    return r;
}

void NextWriteBlock()
{
    const TWriteRun r = NextWriteBlock(ChangedBlocks, LastImageBlock, WrSizeLimit);
    WrBlock = static_cast<std::uint16_t>(r.nb);
    WrSize = static_cast<std::uint16_t>(r.wb);
    if (WriteTableHooks().runChosen) WriteTableHooks().runChosen(r);
}

int CountChangedBlocks()
{
    int n = 0;
    for (int b = 0; b <= std::min<int>(LastImageBlock, 63); ++b) n += ChangedBlocks[b] ? 1 : 0;
    return n;
}

void ClearWrittenBlocks(int wb, int nb)
{
    for (int b = nb; b < nb + (1 << wb) && b < 64; ++b)
        if (b >= 0) ChangedBlocks[b] = 0;
}

void SendModemWrite(int nbRequest)
{
    if (nbRequest == 0) {
        if (!DataReadDone && !Ask(Tekst(txt::mtZapisWszystkich))) return;
        MemoAppend(Tekst(txt::mtStartZapisu));
        LastImageBlock = static_cast<std::uint16_t>(LastImageBlockOf(DeviceType));
        if (IsKv10Telim(DeviceType) && !DataReadDone) {
            PanelImage[826] = 0x33;
            PanelImage[827] = 0x33;
        }
        // Marks beyond the image's last block are cleared too: none of them is written.
        std::memset(ChangedBlocks, 0, sizeof ChangedBlocks);
        for (int b = 0; b <= LastImageBlock; ++b)
            ChangedBlocks[b] = !DataReadDone || std::memcmp(&PanelImage[16 * b], &PanelImageRef[16 * b], 16) != 0;
        RefreshTable();
        WrBlock = 0;
        WrSizeLimit = 3;
        WrSize = 3;
        NextWriteBlock();
        if (WrBlock > LastImageBlock) {
            if (!Ask(Tekst(txt::mtIdentyczne) + QStringLiteral("\r") + Tekst(txt::mtZapisWszystkich))) return;
            for (int b = 0; b <= LastImageBlock; ++b) ChangedBlocks[b] = 1;
            RefreshTable();
            WrBlock = 0;
            WrSize = 3;
        }
        WrPhase = 1;
        WrErrors = 0;
        WrErrorsInRow = 0;
        WrDataSent = false;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = CountChangedBlocks() * 48;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 16;
    if (WrPhase < 1 || WrPhase > 4) WrPhase = 1;
    if (nbRequest >= 1 && nbRequest <= LastImageBlock) WrBlock = static_cast<std::uint16_t>(nbRequest);
    QByteArray data;
    if (WrPhase <= 2) {
        const int n = 16 << WrSize;
        const int from = 16 * WrBlock;
        if (from + n > 1024) {
            LogLine(QStringLiteral("ModemWr: blok poza danymi, NB=") + Hex2(WrBlock));
            return;
        }
        data = QByteArray(reinterpret_cast<const char *>(&PanelImage[from]), n);
    }
    if (WrPhase == 2) WrDataSent = true;
    SendFrame(PhaseCmds[WrPhase], WrSize, WrBlock, data, ModemXferHooks().writeTimeoutMs);
    LogLine(QStringLiteral("ModemWr: ") + QString::number(WrPhase) + QStringLiteral(", NB=") + Hex2(WrBlock) +
            QStringLiteral(" WB=") + QString::number(WrSize));
    switch (WrPhase) {
    case 1: MemoLine(Tekst(txt::mtZapis) + QStringLiteral(" . . . . .          ")); break;
    case 2: MemoLine(Tekst(txt::mtZapis) + QStringLiteral(" . . . . . . . . . .")); break;
    case 3: MemoLine(Tekst(txt::mtWeryfikacja) + QStringLiteral(" . . . . .")); break;
    default: MemoLine(Tekst(txt::mtZakonczenieZapisu) + QStringLiteral(". . . .")); break;
    }
}

void HandleModemWriteReply()
{
    const QByteArray h = PeekHeader();
    if (h.isEmpty()) return;
    const std::uint8_t cmd = std::uint8_t(h[8]);
    const int wb = std::uint8_t(h[9]);
    const int nb = std::uint8_t(h[10]);
    const bool match = wb == WrSize && nb == WrBlock;
    const int n = 16 << WrSize;
    if (!ModemWriteAwaits(cmd)) {
        // The answer of another step (the dispatcher drops these before they come here).
        TakeReply(cmd == ModemCmd::Read && wb < 4 ? 16 << wb : 0);
        LogLine(QStringLiteral("ModemWr: odpowiedź innego kroku pominięta"));
        return;
    }
    if (cmd == ModemCmd::Write1 || cmd == ModemCmd::Write2) {
        TakeReply(0);
        if (!match) {
            LogLine(cmd == ModemCmd::Write1 ? QStringLiteral("RxWR1: bad WB or NB") : QStringLiteral("RxWR2: bad WB or NB"));
            RetryModemWrite();
            return;
        }
        WrPhase = cmd == ModemCmd::Write1 ? 2 : 3;
        MemoAppend(Tekst(txt::mtOk));
        if (cmd == ModemCmd::Write2 && WrErrors > 0) --WrErrors;
        SerialPort->G1.Tag = GaugeLeft() + n;
        SendModemWrite(ModemRepeat);
    } else if (cmd == ModemCmd::Read) {
        if (!match) {
            TakeReply(wb < 4 ? 16 << wb : 0);
            LogLine(QStringLiteral("RxRD: bad WB or NB"));
            RetryModemWrite();
            return;
        }
        const QByteArray r = TakeReply(n);
        if (r.isEmpty()) return;
        if (16 * WrBlock + n > 1024 ||
            std::memcmp(r.constData() + ModemReplyHeader, &PanelImage[16 * WrBlock], std::size_t(n)) != 0) {
            LogLine(QStringLiteral("RxRd: WR<>RD"));
            RetryModemWrite();
            return;
        }
        MemoAppend(Tekst(txt::mtOk));
        ClearWrittenBlocks(WrSize, WrBlock);
        std::memcpy(&PanelImageRef[16 * WrBlock], &PanelImage[16 * WrBlock], std::size_t(n));
        PanelChanged();
        RefreshTable();
        if (WrErrors > 0) --WrErrors;
        WrErrorsInRow = 0;
        WrPhase = 1;
        NextWriteBlock();
        if (WrBlock > LastImageBlock) WrPhase = 4;
        SerialPort->G1.Tag = GaugeLeft();
        SendModemWrite(ModemRepeat);
    } else if (cmd == ModemCmd::Finish) {
        TakeReply(0);
        if (!match) {
            LogLine(QStringLiteral("RxR: bad WB or NB"));
            RetryModemWrite();
            return;
        }
        GaugeFull();
        Settle();
        CommState = modem_ready_;
        ResultMessage = Tekst(txt::mtZapisanoDane);
        DataReadDone = true;
        MemoReset(ResultMessage);
        Deferred();
        OfferNewPasswords();
    }
}

void RetryModemWrite()
{
    if (++WrErrorsInRow > ModemWriteErrorLimit) {
        // The panel refuses or spoils every attempt: the write ends, saying what it left.
        LogLine(QStringLiteral("ModemWr: za dużo błędów - zapis przerwany"));
        CommState = modem_ready_;
        if (ModemHost().StopTimeout) ModemHost().StopTimeout();
        ErrorMessage = Tekst(txt::txBladZapis);
        if (WrDataSent) ErrorMessage += QLatin1Char('\r') + Tekst(txt::mtZapisCzesciowy);
        MemoReset(ErrorMessage);
        Deferred();
        return;
    }
    MemoLine(Tekst(txt::mtPowtarzam));
    if (WrErrors < 3) {
        ++WrErrors;
    } else {
        WrErrors = 0;
        if (WrSizeLimit > 0) --WrSizeLimit;
    }
    WrSize = std::min(WrSize, WrSizeLimit);
    if (WrPhase != 4) WrPhase = 1;
    SendModemWrite(ModemRepeat);
}
