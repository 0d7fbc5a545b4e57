/*
 * Writes the changed 16-byte blocks of PanelImage to the panel over a modem session and checks
 * each run by reading it back. SendModemWrite(0) marks the blocks and picks the first run; a run
 * then goes through WrPhase 1 (165 with the data), 2 ("Z" with the same data) and 3 ("u", compared
 * with the image), and when no mark is left phase 4 ends the write. HandleModemWriteReply sets the
 * next phase and calls SendModemWrite(ModemRepeat) to send it. Failures go through
 * RetryModemWrite, which chooses between a read-back and a fresh start of the run. The run, phase
 * and error counts are globals, so one write can be in progress at a time.
 */
#include "comm/UnitWrModem.h"
#include <algorithm>
#include <cstring>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/CommHost.h"
#include "comm/Exchange.h"
#include "comm/UnitRdModem.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/T10Dlg.h"

// One mark per block. During a write a mark is cleared only after the read-back has matched, so
// what is still set is what remains to be written.
std::uint8_t ChangedBlocks[64] = {};
std::uint16_t WrBlock = 0;
// An exponent, as is WrSizeLimit: the run has 1 << WrSize blocks and 16 << WrSize bytes, so 3
// means 8 blocks or 128 bytes.
std::uint16_t WrSize = 3;
std::uint16_t WrSizeLimit = 3;
std::uint16_t WrErrors = 0;
std::uint8_t WrPhase = 1;

namespace {
bool WrDataSent = false;   // a "Z" of this write went out
int WrErrorsInRow = 0;     // errors since the last verified run
// Indexed by WrPhase; entry 0 is a filler because phases start at 1.
constexpr std::uint8_t PhaseCmds[5] = {0, ModemCmd::Write1, ModemCmd::Write2, ModemCmd::Read, ModemCmd::Finish};
}  // namespace

// Tells only which command the current phase uses; whether an answer is outstanding is told by
// ModemWriteAwaited.
bool ModemWriteAwaits(std::uint8_t cmd) { return WrPhase >= 1 && WrPhase <= 4 && PhaseCmds[WrPhase] == cmd; }
bool ModemWritePartly() { return WrDataSent; }

using namespace modemxfer;

namespace {
// ---- the write's steps as exchanges -------------------------------------------

TExchangeLink WriteLink;
// These are positions in the Forms list of WriteExchange, so the two must be kept in the same
// order.
enum : int { WrFormAck = 0, WrFormRefusal = 1, WrFormBlock = 2, WrFormStart = 3 };

// Step `phase` of run (wb, nb): 165 and "u" may go again (165 only sets what the next
// "Z" must match, "u" reads); "Z" stores, and one whose answer never came whole is
// followed by the read-back, never sent again; "R" ends the write and may go again.
// Every answer confirms the step's command, WB and NB; the read-back's data may hold a
// header's bytes.
TExchange WriteExchange(const QByteArray &frame, int phase, int wb, int nb)
{
    const std::uint8_t cmd = PhaseCmds[phase];
    TExchange x;
    static const char *const names[5] = {"", "A5", "Z", "u", "R"};
    x.Name = QStringLiteral("ZAPIS ") + QLatin1String(names[phase]) + QStringLiteral(" NB=") + Hex2(std::uint16_t(nb)) +
             QStringLiteral(" WB=") + QString::number(wb);
    x.Request = frame;
    x.LogText = x.Name;  // the frame carries the computer password
    x.Forms = {HeaderReplyForm("OK"), ModemRefusalForm(), BlockReplyForm(), OtherReplyForm("ST")};
    x.InnerAnswerMustBeWhole = true;
    x.Repeatable = cmd != ModemCmd::Write2;
    x.Confirms = [cmd, wb, nb](int form, const QByteArray &f) {
        const QByteArray h = ClearHeader(f);
        const std::uint8_t c = std::uint8_t(h[8]);
        if (form == WrFormStart || c != cmd || std::uint8_t(h[9]) != wb || std::uint8_t(h[10]) != nb) return false;
        // A refusal may answer any command, but data must come for "u" and for nothing else: a
        // bare "OK" does not confirm a read-back, nor a data block a "Z".
        return form == WrFormRefusal || (form == WrFormBlock) == (cmd == ModemCmd::Read);
    };
    return x;
}
}  // namespace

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
    // While the question is open the state is not modem_zapis_, so HandleModemWriteReply ignores
    // whatever arrives. Unless the answer is Yes, it stays modem_ready_ and the caller gives up
    // the write.
    CommState = modem_ready_;
    if (T10Dlg::Message(text, T10Dlg::Confirmation, true) != T10Dlg::Yes) return false;
    CommState = modem_zapis_;
    return true;
}
// Each block counts 48 on the gauge, so this is the share already verified: 10 blocks give a Max
// of 480, and with 7 still marked the result is 144.
int GaugeLeft() { return SerialPort->G1.Max - 48 * CountChangedBlocks(); }
}  // namespace

// Rates each run length by how many of its blocks are really changed, as a percentage with the
// fraction cut off. Mask 0x0F gives f2 = 50, f4 = 400 / 6 = 66 and f8 = 400 / 10 = 40, so four
// blocks win; with 0x7F f8 reaches 70 against 66 and eight win, although one unchanged block is
// sent along.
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
    // A tie goes to the longer run, since the comparison is "greater or equal" and the lengths are
    // tried in rising order.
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
    // This value, one past the last block, is the sign that nothing is marked; callers test for
    // it.
    r.nb = last + 1;
    for (int b = 0; b <= last; ++b)
        if (changed[b]) {
            r.nb = b;
            break;
        }
    for (int j = 0; j < 8; ++j)
        if (r.nb + j < 64 && changed[r.nb + j]) r.mask = std::uint8_t(r.mask | (1 << j));
    r.wb = ChooseWriteBlockSize(r.mask);
    // The mask looks 8 blocks ahead regardless of boundaries, so the size must be cut afterwards:
    // with blocks 14 to 21 marked it asks for 3, but a run from 14 may not cross block 16 and gets
    // 1 at most.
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
    // Clears the whole run, including blocks that were sent only to fill it: wb 2 from block 8
    // clears 8 to 11.
    for (int b = nb; b < nb + (1 << wb) && b < 64; ++b)
        if (b >= 0) ChangedBlocks[b] = 0;
}

// An argument of 0 begins a new write, ModemRepeat sends whatever WrPhase and WrBlock now say, and
// 1 to LastImageBlock moves to that block first. Block 0 therefore cannot be asked for by number.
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
        // Without a completed read there is no reference to compare with, so every block is
        // marked; otherwise just those whose 16 bytes differ from PanelImageRef.
        for (int b = 0; b <= LastImageBlock; ++b)
            ChangedBlocks[b] = !DataReadDone || std::memcmp(&PanelImage[16 * b], &PanelImageRef[16 * b], 16) != 0;
        RefreshTable();
        WrBlock = 0;
        WrSizeLimit = 3;
        WrSize = 3;
        NextWriteBlock();
        // No block differs. The user may still have everything written; otherwise the write ends
        // here with nothing sent.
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
    if (nbRequest == ModemRepeat && WriteLink.Awaiting()) {
        // The response timer's repeat: the step's answer never came whole. A "Z" may
        // have been stored: the run is read back, not sent again.
        WriteLink.GiveUp();
        if (WrPhase == 2) {
            LogLine(QStringLiteral("ModemWr: Z bez potwierdzenia - weryfikacja"));
            WrPhase = 3;
        }
    }
    if (nbRequest >= 1 && nbRequest <= LastImageBlock) WrBlock = static_cast<std::uint16_t>(nbRequest);
    QByteArray data;
    // The 165 and the "Z" of a run carry the same data; the read-back and the final command go
    // without.
    if (WrPhase <= 2) {
        const int n = 16 << WrSize;
        const int from = 16 * WrBlock;
        // The image holds 1024 bytes, so a run of eight may start at block 56 at the latest (896 +
        // 128 = 1024).
        if (from + n > 1024) {
            LogLine(QStringLiteral("ModemWr: blok poza danymi, NB=") + Hex2(WrBlock));
            return;
        }
        data = QByteArray(reinterpret_cast<const char *>(&PanelImage[from]), n);
    }
    // Set before sending: even if no answer comes, the panel may hold part of the new data and the
    // error message has to say so.
    if (WrPhase == 2) WrDataSent = true;
    const QByteArray pwd = ComputerPassword();
    const QByteArray frame = BuildModemFrame(PhaseCmds[WrPhase], std::uint8_t(WrSize), std::uint8_t(WrBlock),
                                             reinterpret_cast<const std::uint8_t *>(pwd.constData()), data);
    if (ModemHost().SetTimeoutInterval) ModemHost().SetTimeoutInterval(ModemXferHooks().writeTimeoutMs);
    WriteLink.Send(WriteExchange(frame, WrPhase, WrSize, WrBlock));
    LogLine(QStringLiteral("ModemWr: ") + QString::number(WrPhase) + QStringLiteral(", NB=") + Hex2(WrBlock) +
            QStringLiteral(" WB=") + QString::number(WrSize));
    switch (WrPhase) {
    case 1: MemoLine(Tekst(txt::mtZapis) + QStringLiteral(" . . . . .          ")); break;
    case 2: MemoLine(Tekst(txt::mtZapis) + QStringLiteral(" . . . . . . . . . .")); break;
    case 3: MemoLine(Tekst(txt::mtWeryfikacja) + QStringLiteral(" . . . . .")); break;
    default: MemoLine(Tekst(txt::mtZakonczenieZapisu) + QStringLiteral(". . . .")); break;
    }
}

bool ModemWriteAwaited() { return WriteLink.Awaiting(); }

void HandleModemWriteReply()
{
    if (CommState != modem_zapis_ || !SerialPort) return;
    // The callback may run after the write has ended, hence its own check of the state before it
    // enters the handler again.
    const TAnswerScan a = WriteLink.Take([] {
        if (CommState == modem_zapis_) HandleModemWriteReply();
    });
    // The answer of another step (late, or doubled): it moves no step and is counted for none.
    for (const QByteArray &other : a.Others)
        LogLine(QStringLiteral("SESJA - spóźniona odpowiedź ") + QString(QChar(std::uint8_t(ClearHeader(other)[8]))));
    if (a.Kind != TAnswerScan::Taken) {
        // A damaged answer with nothing after it: the step is recovered at once.
        if (a.Kind == TAnswerScan::Nothing && a.Damaged > 0) {
            WriteLink.GiveUp();
            if (ModemHost().StopTimeout) ModemHost().StopTimeout();
            RetryModemWrite(true);
        }
        return;
    }
    if (ModemHost().StopTimeout) ModemHost().StopTimeout();
    if (TModemSession *s = TModemSession::Current()) s->ResetKeepAlive();
    QByteArray r = a.Frame;
    // Descrambles the copy in place, so it has to come before the command byte and the data are
    // read; the value it returns is kept as the panel's error code when the reply is a refusal.
    const std::uint8_t code = ScrambleFrame(r, int(r.size()) - 1, 4);
    const std::uint8_t cmd = std::uint8_t(r[8]);
    const int n = 16 << WrSize;
    if (a.Form == WrFormRefusal) {
        LastPanelError = code;
        LogLine(MaskedHexCharDump(r.left(ModemReplyHeader), 5, 8));
        RetryModemWrite();
        return;
    }
    if (cmd == ModemCmd::Write1 || cmd == ModemCmd::Write2) {
        WrPhase = cmd == ModemCmd::Write1 ? 2 : 3;
        MemoAppend(Tekst(txt::mtOk));
        // A clean run lowers WrErrors twice, here and after the read-back. WrErrorsInRow is left
        // alone, because an acknowledged "Z" is not yet a verified one.
        if (cmd == ModemCmd::Write2 && WrErrors > 0) --WrErrors;
        SerialPort->G1.Tag = GaugeLeft() + n;
        SendModemWrite(ModemRepeat);
    } else if (cmd == ModemCmd::Read) {
        // The bounds and the length are tested first so that memcmp stays inside both buffers. A
        // difference sends the run back to phase 1, not to another read.
        if (16 * WrBlock + n > 1024 || r.size() != ModemReplyHeader + n ||
            std::memcmp(r.constData() + ModemReplyHeader, &PanelImage[16 * WrBlock], std::size_t(n)) != 0) {
            LogLine(QStringLiteral("RxRd: WR<>RD"));
            RetryModemWrite();
            return;
        }
        MemoAppend(Tekst(txt::mtOk));
        // The marks must go before NextWriteBlock, or it would choose the same run again. Updating
        // the reference block by block means that after a broken write a later one, with
        // DataReadDone set, marks only what was not verified.
        ClearWrittenBlocks(WrSize, WrBlock);
        std::memcpy(&PanelImageRef[16 * WrBlock], &PanelImage[16 * WrBlock], std::size_t(n));
        PanelChanged();
        RefreshTable();
        if (WrErrors > 0) --WrErrors;
        WrErrorsInRow = 0;
        WrPhase = 1;
        NextWriteBlock();
        // The final command then carries the block number one past the last, and its answer must
        // repeat that number to be accepted.
        if (WrBlock > LastImageBlock) WrPhase = 4;
        SerialPort->G1.Tag = GaugeLeft();
        SendModemWrite(ModemRepeat);
    } else if (cmd == ModemCmd::Finish) {
        GaugeFull();
        Settle();
        CommState = modem_ready_;
        ResultMessage = Tekst(txt::mtZapisanoDane);
        // Every block has been written and verified or was already equal, so the reference now
        // matches the panel and the next write can compare against it.
        DataReadDone = true;
        MemoReset(ResultMessage);
        Deferred();
        OfferNewPasswords();
    }
}

// Recovers from a refusal, a failed comparison or a damaged answer. WrErrorsInRow limits the
// attempts and is cleared only by a verified run, while WrErrors decides when runs become shorter.
void RetryModemWrite(bool answerDamaged)
{
    WriteLink.GiveUp();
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
    // Three errors are only counted; the fourth resets the count and halves the longest run, for
    // example from 8 blocks to 4. The limit stops at single blocks and is raised again only when a
    // new write starts.
    if (WrErrors < 3) {
        ++WrErrors;
    } else {
        WrErrors = 0;
        if (WrSizeLimit > 0) --WrSizeLimit;
    }
    if (WrPhase == 2 || (WrPhase == 3 && answerDamaged)) {
        // A "Z" the panel may have stored: the run as sent is read back, never sent again
        // blindly; a read-back whose answer came damaged is read again.
        WrPhase = 3;
    } else {
        // The run restarts from the same block, perhaps shorter. If 8 blocks from 16 become 4,
        // blocks 20 to 23 keep their marks and are chosen later. In the read-back branch the size
        // must stay, since the comparison has to cover the run as it was sent.
        WrSize = std::min(WrSize, WrSizeLimit);
        if (WrPhase != 4) WrPhase = 1;
    }
    SendModemWrite(ModemRepeat);
}
