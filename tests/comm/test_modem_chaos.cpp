// Line chaos on the panel sessions over a modem: seeded rounds of random line
// faults (tests/devices/LineChaos.h) between the real port component and the
// Hayes modem and panel stand-ins, each round a read, a write or an event read
// through the main window's own command, then what a user and the panel can see
// is judged: the operation ends; a success holds the panel's bytes (a read, the
// event memory) or left the panel holding what was sent (a write); a failure says
// so, leaves the data (the event file) as before a read and says a write that
// changed the panel; the next operation on a clean line is unaffected.
//   T10_CHAOS_ROUNDS=N / T10_CHAOS_SEED=S run a soak or replay one round.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <QRegularExpression>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitRd5.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include <QFile>
#include "core/EventDecode.h"
#include "shell/UnitEV.h"
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "shell/Unit1.h"
#include "tests/comm/SessionFixture.h"
#include "tests/devices/AtModem.h"
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/LineChaos.h"
#include "tests/devices/ServicePort.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {
enum class ChaosOp { Read, Write, Events };
struct ModemChaosCase {
    const char *name;
    int type;    // 4: KV-10, 102: KV-6, 80: KV-5
    ChaosOp op;
    std::vector<uint64_t> seeds;  // the CI's fixed rounds
};
void PrintTo(const ModemChaosCase &c, std::ostream *os) { *os << c.name; }

// The intervals of the transfers, shortened for the rounds (the Parts' 8 s and 15 s
// would make a round of late replies last minutes); late replies come within and
// past them.
constexpr int ChaosReplyMs = 400;
constexpr int ChaosLateMaxMs = 900;
// The longest a round's read or event read may take: every retry of a damaged run, each
// bounded by the response timer's count, on a loaded machine.
constexpr int ChaosRoundMs = 150000;
// A write's retries are bounded for each run, not for the whole write: a run gives up after
// ModemWriteErrorLimit errors in a row with no run read back as sent, each error after at
// most a run's three steps, each step after at most six expiries of its interval (an
// answer's rest and a late answer within). A line that spoils most request frames may so
// take minutes over an image's 64 runs, and rightly: a write's bound counts progress,
// each run's bytes reaching the panel within this (the runs are at most the blocks).
constexpr int ChaosRunMs = (ModemWriteErrorLimit + 1) * 3 * 6 * (ChaosReplyMs + ChaosLateMaxMs);

class ModemChaosBase : public SessionTest {
protected:
    void SetUp() override
    {
        StartUp("Com4");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        // The hang-up drops DTR, which a pseudo-terminal cannot carry: the modem is told
        // (a line fault spoils the bytes of ATH, never the line).
        SerialPort->Comm().SetDtrSink([this](bool on) { modem.Dtr(on); });
        ModemXferHooks().settleMs = 0;
        ModemXferHooks().readTimeoutMs = ModemXferHooks().writeTimeoutMs = ChaosReplyMs;
        ShortModem();
        FormModProc->Times.KeepAliveIdle = 600000;
        FormModProc->Times.EndRepeat = ChaosReplyMs;
        Form1->Tag = 0;
        chaos.SetSpecials({QByteArray("\x01", 1), QByteArray("\x01OK", 3), QByteArray("\x01NG", 3),
                           QByteArray("\x01ST", 3), QByteArray("\xFF\xFF\xFF", 3)});
        chaos.SetLineEndText("\r\nNO CARRIER\r\n");
        // The line's end: the modem is back in command mode (its own text is the layer's).
        chaos.OnLineEnd = [this] {
            modem.CarrierText = false;
            modem.DropCarrier();
            modem.CarrierText = true;
        };
    }
    void TearDown() override
    {
        chaos.OnLineEnd = nullptr;
        if (SerialPort) SerialPort->Comm().SetDtrSink(nullptr);
        ModemXferHooks() = TModemXferHooks();
        SessionTest::TearDown();
    }
    void Prepare(int type)
    {
        ASSERT_TRUE(SelectPanelType(type));
        panel.Type = type;
        ModemXferHooks().kv5ReadTimeoutMs = ModemXferHooks().kv5WriteTimeoutMs = ChaosReplyMs;
        PanelPhone = "0D12";
        if (type == 80) {
            panel.Identifier = QByteArray::fromHex("0102030405060708");
            panel.Password = QByteArray::fromHex("1112131415161718");
            SetBoth(pv::HasCent.a, panel.Identifier);
            SetBoth(pv::HasKomp.a, panel.Password);
            panel.Image5.replace(pv::HasCent.a, 8, panel.Identifier);
            panel.Image5.replace(pv::HasKomp.a, 8, panel.Password);
            PanelImage[pv::iOpcjeT1.a + 1] &= ~2;  // no double call
            return;
        }
        SetBoth(pv::has_cent.a, panel.Identifier);
        SetBoth(pv::has_komp.a, panel.Password);
        panel.Image.replace(pv::has_cent.a, 3, panel.Identifier);
        panel.Image.replace(pv::has_komp.a, 3, panel.Password);
        if (pv::ee_swtch2.a != NoVarAddress) PanelImage[pv::ee_swtch2.a] &= 0xFE;  // no double call
        PanelPhone = "0D12";
    }
    // A session stands (a call made on a quiet line).
    void Call()
    {
        if (!FormModProc || !FormModProc->isVisible()) {
            Form1->Modem1Click(Form1->Modem1);
            ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); },
                                20000));
        }
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 20000)) << Log().toStdString();
        panel.Reset();
    }
    // After a round: a session that did not come through is ended and called again.
    void Recover()
    {
        if (chaos.LineDown()) chaos.LineBack();
        if (CommState == modem_ready_ && ModemPhase == 3) return;
        if (InModemStates(CommState) || ModemPhase == 3) FormModProc->BitBtnNieClick();
        ASSERT_TRUE(WaitFor([] { return FormModProc->SessionStep == 6 && ModemPhase == 2 && !InModemStates(CommState); },
                            20000))
            << Log().toStdString();
        WaitSettled(false);
        ASSERT_FALSE(HasFatalFailure());
        shown.clear();
        Call();
    }
    QString Log() const { return LogLines().join('\n'); }
    // Random bytes outside the session's identifiers and the double-call switch.
    void Randomize(QByteArray &image, std::mt19937_64 &rng, bool program)
    {
        for (int i = 0; i < 1024; ++i) image[i] = char(rng() & 0xFF);
        if (panel.Type == 80) {
            image.replace(pv::HasCent.a, 8, panel.Identifier);
            image.replace(pv::HasKomp.a, 8, panel.Password);
            if (program) image[pv::iOpcjeT1.a + 1] = char(image[pv::iOpcjeT1.a + 1] & ~2);
            return;
        }
        image.replace(pv::has_cent.a, 3, panel.Identifier);
        image.replace(pv::has_komp.a, 3, panel.Password);
        if (program && pv::ee_swtch2.a != NoVarAddress) image[pv::ee_swtch2.a] = char(image[pv::ee_swtch2.a] & 0xFE);
    }
    static QByteArray Bytes(const TPanelImage &img, int n) { return QByteArray(reinterpret_cast<const char *>(&img[0]), n); }
    static void Put(TPanelImage &img, const QByteArray &b)
    {
        for (int i = 0; i < b.size(); ++i) img[i] = std::uint8_t(b[i]);
    }
    // The round's operation has ended: a box is shown and no transfer runs.
    bool Ended() const { return !shown.isEmpty() && CommState != modem_odczyt_ && CommState != modem_zapis_; }
    // Nothing more of what was asked can go or come: no reply waits on the line, nothing
    // waits to be written, every byte that came was dispatched, no response timer runs
    // that would send again (when `timer`), and the event loop has nothing left to do.
    bool LineSettled(bool timer) const
    {
        return chaos.Idle() && SerialPort && SerialPort->WriterIdle() && SerialPort->Comm().InQueueWithDriver() == 0 &&
               (!timer || !Form1->TmrRsTout->isActive());
    }
    void WaitSettled(bool timer = true)
    {
        // Twice: bytes a handler of the first turn wrote may still bring an answer.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(WaitInLoop([&] { return LineSettled(timer); }, 20000))
                << "queued " << !chaos.Idle() << " writing " << !SerialPort->WriterIdle() << " unread "
                << SerialPort->Comm().InQueueWithDriver() << " timer " << Form1->TmrRsTout->isActive() << " state "
                << CommState << "\n"
                << Log().right(3000).toStdString();
    }
    // Events of the seed in the panel's event memory, newest among them (the ring has a
    // marker); a new event file with no list stored, so that the read takes the whole ring.
    void PrepareEvents(std::mt19937_64 &rng, uint64_t seed)
    {
        QByteArray ring(1024, '\0');
        const int first = int(rng() % 256);
        for (int k = 0; k < 200; k += 1 + int(rng() % 5)) {
            const int slot = (first + k) % 256, minute = 100 + k;
            ring[slot * 4 + 0] = char((3 << 4) | (minute >> 8));
            ring[slot * 4 + 1] = char(minute & 0xFF);
            ring[slot * 4 + 2] = char((5 << 5) | 12);
            ring[slot * 4 + 3] = char(1 + slot % 40);
        }
        // A KV-5 keeps its event memory in its 32-byte blocks 32..63.
        if (panel.Type == 80) panel.Image5.replace(1024, 1024, ring);
        else panel.Events = ring;
        if (DataFileName.isEmpty()) DataFileName = DataDir + QStringLiteral("Obiekt.K04");
        if (FormEV) FormEV->AllEvents.clear();
        EventFileName = QStringLiteral("Chaos%1.E%2").arg(seed).arg(panel.Type == 4 ? "04" : panel.Type == 80 ? "50" : "66");
        QFile::remove(EventFilePath(EventFileName));
    }
    QByteArray PanelEvents() const { return panel.Type == 80 ? panel.Image5.mid(1024, 1024) : panel.Events; }
    QByteArray EventsRead() const
    {
        const TEventReadBuffer &area = panel.Type == 80 ? Rd5EventArea : RdEventArea;
        return QByteArray(reinterpret_cast<const char *>(&area[0]), 1024);
    }
    static QByteArray EventFile()
    {
        QFile f(EventFilePath(EventFileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One round: the operation on the line the layer spoils, then the invariants.
    // clean: no fault on the line; the operation must then end well.
    void Round(const ModemChaosCase &c, uint64_t seed, bool clean = false)
    {
        std::mt19937_64 rng(ChaosMix(seed, 77));
        const bool kv5 = c.type == 80;
        const bool write = c.op == ChaosOp::Write, events = c.op == ChaosOp::Events;
        // KV-5: blocks 0..13 are read and written, 15 only read; 14 never.
        const int n = kv5 ? 480 : 16 * (LastImageBlockOf(c.type) + 1);
        QByteArray &device = kv5 ? panel.Image5 : panel.Image;
        QByteArray panelImage = device.left(1024), ours(1024, '\0');
        Randomize(panelImage, rng, false);
        Randomize(ours, rng, true);
        device.replace(0, 1024, panelImage);
        // The program's data: its reference is what the panel held (a read before), its image an edit.
        TPanelImage img = PanelImage, ref = PanelImageRef;
        Put(img, ours);
        Put(ref, panelImage);
        // KV-10 writes take the panel's own adr_man bytes first: no edit there.
        if (!kv5 && pv::adr_man.a != NoVarAddress)
            for (int k = 0; k < 2; ++k) img[pv::adr_man.a + k] = ref[pv::adr_man.a + k];
        PanelImage = img;
        PanelImageRef = ref;
        DataReadDone = true;
        const TPanelImage imageBefore = PanelImage, refBefore = PanelImageRef;
        if (events) PrepareEvents(rng, seed);
        const QByteArray eventsBefore = events ? EventFile() : QByteArray();
        shown.clear();
        LogClear();
        const QList<TChaosKind> kinds{TChaosKind::Cut,     TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                      TChaosKind::Twice,   TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                      TChaosKind::LineEnd, TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};
        TChaosRound round(chaos, seed, clean ? TChaosRates() : TChaosRates::Pick(seed, kinds, 0.3, ChaosLateMaxMs));
        if (write) Form1->ToolButtonWRClick(Form1->ToolButtonWR);
        else if (events) Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
        else Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        // (1) it ends within its bound; a write's counts progress: the most blocks the panel
        // held as sent so far.
        const int written = kv5 ? 448 : n;
        const auto blocksAsSent = [&] {
            const QByteArray sent = Bytes(PanelImage, written);
            int k = 0;
            for (int i = 0; i < written; i += 16) k += device.mid(i, 16) == sent.mid(i, 16) ? 1 : 0;
            return k;
        };
        bool ended = false;
        if (write) {
            int best = blocksAsSent();
            while (!(ended = Ended()) && WaitFor([&] { return Ended() || blocksAsSent() > best; }, ChaosRunMs))
                best = std::max(best, blocksAsSent());
        } else {
            ended = WaitFor([&] { return Ended(); }, ChaosRoundMs);
        }
        chaos.Quiet();
        ASSERT_TRUE(ended) << "state " << CommState << " shown " << shown.join('|').toStdString() << "\n"
                           << Log().right(4000).toStdString();
        WaitSettled();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        const QString box = shown.first();
        if (std::getenv("T10_CHAOS_ROUNDS"))
            std::printf("chaos %s seed=%llu faults=%d: %s\n", c.name, static_cast<unsigned long long>(seed),
                        int(chaos.Faults().size()), box.left(60).toUtf8().constData());
        const QString success = write    ? Tekst(txt::mtZapisanoDane)
                                : events ? Tekst(txt::txOdczytanoZdarzenia)
                                         : Tekst(txt::txOdczytanoDane);
        const QByteArray panelNow = device.left(n);
        // A KV-5 read takes block 15 too: judged with the rest.
        const auto readBytes = [&](const TPanelImage &img) {
            return kv5 ? Bytes(img, 448) + Bytes(img, 512).mid(480) : Bytes(img, n);
        };
        const QByteArray panelRead = kv5 ? device.left(448) + device.mid(480, 32) : panelNow;
        if (clean) {
            EXPECT_EQ(box, success);
        }
        if (box == success) {
            // (2) ended well: the panel's bytes are the program's, byte for byte.
            if (events) {
                // The whole ring as the panel holds it, and a list stored from it.
                EXPECT_EQ(EventsRead().toHex().toStdString(), PanelEvents().toHex().toStdString());
                EXPECT_FALSE(EventFile().isEmpty());
            } else if (write) {
                EXPECT_EQ(Bytes(PanelImage, kv5 ? 448 : n).toHex(), panelNow.left(kv5 ? 448 : n).toHex());
            } else {
                EXPECT_EQ(readBytes(PanelImage).toHex(), panelRead.toHex());
                EXPECT_EQ(readBytes(PanelImageRef).toHex(), panelRead.toHex());
            }
        } else {
            // (3) ended badly: the true reason, the data as before a read, a changed panel said.
            EXPECT_FALSE(box.contains(success)) << box.toStdString();
            EXPECT_TRUE(box.startsWith(Tekst(txt::txNieOdpowiada)) || box.startsWith(Tekst(txt::txBladZapis)) ||
                        box.startsWith(Tekst(txt::txBladRxOdczyt)) || box.startsWith(Tekst(txt::LineLostText)))
                << box.toStdString();
            if (events) {
                EXPECT_EQ(EventFile().toHex(), eventsBefore.toHex());
            }
            if (!write) {
                EXPECT_TRUE(PanelImage == imageBefore);
                EXPECT_TRUE(PanelImageRef == refBefore);
            } else if (panelNow != panelImage.left(n)) {
                EXPECT_TRUE(box.contains(Tekst(txt::mtZapisCzesciowy))) << box.toStdString();
            }
        }
        // What the panel holds that the program did not send: never (a write stores only agreeing
        // passes). A KV-5 stores a WR frame whose one-byte check holds: one that the line changed
        // so that it still holds is stored by the panel itself; the write reads it back and, when
        // it gives up, says the panel may hold part of it (above).
        if (write && !kv5) {
            for (int i = 0; i < n; ++i)
                if (panelNow[i] != panelImage[i]) {
                    ASSERT_EQ(std::uint8_t(panelNow[i]), imageBefore[i]) << "panel byte " << i;
                }
        }
        // The line quiet again before the next round.
        WaitFor([&] { return chaos.Idle(); }, 5000);
        Pump(ChaosLateMaxMs + 100);
    }

    // The first two "u" answers of run nb come scrambled from one key byte, the first with
    // header byte 15, the second with byte 13 lost on the line (bytes the computer does not
    // use: the answers differ there only): the data shifted alike in both, the first byte
    // behind the answer taken as its last.
    void SameKeyDamage(int nb, std::uint8_t key = 0x57)
    {
        auto inner = panel.Output;
        auto left = std::make_shared<int>(2);
        panel.Output = [this, inner, left, nb, key](const QList<QByteArray> &pieces) {
            QList<QByteArray> out = pieces;
            QByteArray &b = out[0];
            QByteArray h = b.left(16);
            if (*left > 0 && out.size() == 1 && b.startsWith(QByteArray("\x01OK", 3)) && h.size() == 16) {
                panel.Modem(h, 15, 4);
                const int n = 16 << (std::uint8_t(h[9]) & 3);
                if (std::uint8_t(h[8]) == 'u' && std::uint8_t(h[10]) == nb && b.size() >= 16 + n) {
                    panel.Modem(b, 15 + n, 4);
                    b[4] = char(key);
                    panel.Modem(b, 15 + n, 4);
                    b.remove(*left == 2 ? 15 : 13, 1);
                    --*left;
                }
            }
            if (inner) inner(out);
        };
    }

    TAtModem modem{pty, &panel};
    TLineChaos chaos{pty};
};
class ModemChaos : public ModemChaosBase, public ::testing::WithParamInterface<ModemChaosCase> {};
}  // namespace

TEST_P(ModemChaos, EndsTrueAndTheNextOperationIsUnaffected)
{
    const ModemChaosCase c = GetParam();
    Prepare(c.type);
    Call();
    ASSERT_FALSE(HasFatalFailure());
    for (const uint64_t seed : ChaosSeeds(c.seeds)) {
        Round(c, seed);
        if (HasFatalFailure()) return;
        Recover();
        if (HasFatalFailure()) return;
    }
    // (5) a clean line after the rounds: the operation ends well.
    Round(c, 1000, true);
}

// The modem's "NO CARRIER" stands on a line of its own: the same letters inside a
// panel's reply (noise, or the panel's own bytes) end no session; the reply they
// spoil is asked again and the read holds the panel's bytes. On its own line the
// text ends the read with the line lost (the session's carrier rows cover the rest).
namespace {
struct CarrierTextCase {
    const char *name;
    int type;
    QByteArray inserted;
    bool lost;
};
void PrintTo(const CarrierTextCase &c, std::ostream *os) { *os << c.name; }
class ModemCarrierText : public ModemChaosBase, public ::testing::WithParamInterface<CarrierTextCase> {};
}  // namespace

TEST_P(ModemCarrierText, OnlyTheModemsOwnLineEndsTheRead)
{
    const CarrierTextCase c = GetParam();
    Prepare(c.type);
    Call();
    ASSERT_FALSE(HasFatalFailure());
    QByteArray &device = c.type == 80 ? panel.Image5 : panel.Image;
    std::mt19937_64 rng(5);
    QByteArray bytes(1024, '\0');
    Randomize(bytes, rng, false);
    device.replace(0, 1024, bytes);
    shown.clear();
    chaos.Begin(1, TChaosRates());
    chaos.Arm(2, TChaosFault(TChaosKind::Insert, 20, 0, 0, c.inserted));
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, ChaosRoundMs)) << Log().toStdString();
    WaitSettled();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    if (c.lost) {
        EXPECT_TRUE(shown.first().startsWith(Tekst(txt::LineLostText))) << shown.first().toStdString();
        return;
    }
    EXPECT_EQ(shown.first(), Tekst(txt::txOdczytanoDane));
    EXPECT_EQ(CommState, modem_ready_);
    const int n = c.type == 80 ? 448 : 16 * (LastImageBlockOf(c.type) + 1);
    EXPECT_EQ(Bytes(PanelImage, n).toHex(), device.left(n).toHex());
}

namespace {
std::vector<CarrierTextCase> CarrierTextCases()
{
    std::vector<CarrierTextCase> v;
    const std::pair<const char *, int> families[] = {{"Kv10", 4}, {"Kv6", 102}, {"Kv5", 80}};
    for (const auto &[name, type] : families) {
        v.push_back({name, type, "NO CARRIER", false});
        v.push_back({name, type, "\rNO CARRIER", false});
        v.push_back({name, type, "NO CARRIER\r\n", false});
        v.push_back({name, type, "\r\nNO CARRIER\r\n", true});
    }
    return v;
}

std::string CarrierTextName(const ::testing::TestParamInfo<CarrierTextCase> &i)
{
    static const char *const place[] = {"Inside", "AfterLineEnd", "BeforeLineEnd", "OwnLine"};
    return std::string(i.param.name) + place[i.index % 4];
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Families, ModemCarrierText, ::testing::ValuesIn(CarrierTextCases()), CarrierTextName);

INSTANTIATE_TEST_SUITE_P(Sessions, ModemChaos,
                         ::testing::Values(ModemChaosCase{"Kv10Read", 4, ChaosOp::Read, {1, 2, 4835811004141272927ull}},
                                           // A write with ~3% of its request bytes spoiled goes on run by run past the
                                           // reads' bound (2948846081296975051: minutes over 64 single-block runs).
                                           ModemChaosCase{"Kv10Write", 4, ChaosOp::Write, {4, 2948846081296975051ull}},
                                           ModemChaosCase{"Kv10Events", 4, ChaosOp::Events, {5, 6}},
                                           ModemChaosCase{"Kv6Read", 102, ChaosOp::Read, {7, 4835811004141272927ull}},
                                           ModemChaosCase{"Kv6Write", 102, ChaosOp::Write, {9}},
                                           ModemChaosCase{"Kv6Events", 102, ChaosOp::Events, {10}},
                                           // A read's block or a write's acknowledgement with wrong bytes under a
                                           // holding check: 2573292421635891469, 5863009448283152045, 17220302431595863534.
                                           ModemChaosCase{"Kv5Read", 80, ChaosOp::Read, {15, 2573292421635891469ull, 5863009448283152045ull}},
                                           // WR frames flipped so that their check held, stored by the panel: 12019959856661523656.
                                           ModemChaosCase{"Kv5Write", 80, ChaosOp::Write, {17, 17220302431595863534ull, 12019959856661523656ull}},
                                           ModemChaosCase{"Kv5Events", 80, ChaosOp::Events, {18}}),
                         [](const auto &i) { return std::string(i.param.name); });

// Two answers of a run scrambled from the same key byte (the panel's random byte repeats
// one in 127 answers), each with a byte of the header's unused part lost: the data of both
// shifted alike, so the two readings agree on bytes the panel does not hold (a soak's
// round, 17850376461022129945 after 26 rounds of base 2900703: the event memory's run 52
// stored so). A reading confirms only one from another key: the run is asked again and
// the panel's bytes are stored. Every family whose answers the one key scrambles: KV-10
// and KV-6 over the modem, KV-6 over the service port; the KV-5's check byte covers every
// byte of its answer (a repeat from one random byte is the same frame, the twin's own row).
namespace {
class SameKeyRead : public ModemChaos {};
}  // namespace

TEST_P(SameKeyRead, TwoReadingsFromOneKeyDoNotConfirm)
{
    const ModemChaosCase c = GetParam();
    Prepare(c.type);
    Call();
    ASSERT_FALSE(HasFatalFailure());
    SameKeyDamage(c.op == ChaosOp::Events ? 0x48 : 8);
    Round(c, 1000, true);
    EXPECT_TRUE(LogLines().join('\n').contains(QStringLiteral("ten sam klucz"))) << Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, SameKeyRead,
                         ::testing::Values(ModemChaosCase{"Kv10Read", 4, ChaosOp::Read, {}},
                                           ModemChaosCase{"Kv10Events", 4, ChaosOp::Events, {}},
                                           ModemChaosCase{"Kv6Read", 102, ChaosOp::Read, {}},
                                           ModemChaosCase{"Kv6Events", 102, ChaosOp::Events, {}}),
                         [](const auto &i) { return std::string(i.param.name); });

// Line chaos on the session itself: its start (the call, CONNECT, the hello and the
// start command), its end and its suspension, through the window's own buttons. Each
// round ends within its bound; what the window says is what the panel did: "Jest
// połączenie." only with the panel's session started, "Zakończono połączenie." /
// "Zawieszono połączenie." only once the panel took that command; otherwise the line
// is hung up with "Rozłączono." and the modem is ready; a clean round after them ends
// well (6158800033061260068: a suspension whose answer was lost waited for ever;
// 5142429227904218815, 3868338013317153280, 9681965643211527223: the end's answer doubled on the
// line, its copy after the hang-up hung up a second time;
// 556185491703157959: the hang-up's ATH spoiled on the line left the modem stand-in
// in data mode, and the next call never came: the hang-up drops DTR, which no line
// fault spoils, and the stand-in now sees it). The
// modem switched off and DCD are the line-lost rows' own (every step).
namespace {
enum class SessionOp { Start, End, Suspend };
struct SessionChaosCase {
    const char *name;
    int type;
    SessionOp op;
    std::vector<uint64_t> seeds;
};
void PrintTo(const SessionChaosCase &c, std::ostream *os) { *os << c.name; }
class SessionChaos : public ModemChaosBase, public ::testing::WithParamInterface<SessionChaosCase> {
protected:
    QStringList Memo() const { return FormModProc->Memo1->Lines().List(); }
    // A memo line says it (a suspension's line goes on with its time).
    static bool Said(const QStringList &memo, const QString &text)
    {
        return std::any_of(memo.begin(), memo.end(), [&](const QString &l) { return l.startsWith(text); });
    }
    bool AtRest() const { return FormModProc->SessionStep == 6 && ModemPhase == 2 && !InModemStates(CommState); }
    bool InSession() const { return CommState == modem_ready_ && ModemPhase == 3 && FormModProc->SessionStep == 8; }
    void SessionRound(const SessionChaosCase &c, uint64_t seed, bool clean = false)
    {
        const bool kv5 = c.type == 80;
        if (c.op == SessionOp::Start) {
            if (!AtRest()) {
                FormModProc->BitBtnNieClick();
                ASSERT_TRUE(WaitFor([&] { return AtRest(); }, 20000)) << Log().toStdString();
            }
        } else if (!InSession()) {
            Recover();
            ASSERT_FALSE(HasFatalFailure());
        }
        // A session's own response timer runs on (its start's interval): only the line counts.
        WaitSettled(false);
        ASSERT_FALSE(HasFatalFailure());
        shown.clear();
        LogClear();
        panel.Commands.clear();
        const QList<TChaosKind> kinds{TChaosKind::Cut,     TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                      TChaosKind::Twice,   TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                      TChaosKind::LineEnd, TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};
        TChaosRound round(chaos, seed, clean ? TChaosRates() : TChaosRates::Pick(seed, kinds, 0.3, ChaosLateMaxMs));
        bool ended = false;
        if (c.op == SessionOp::Start) {
            FormModProc->BitBtnCallClick();
            ended = WaitFor([&] { return InSession() || AtRest(); }, ChaosRoundMs);
        } else {
            if (c.op == SessionOp::End) FormModProc->BitBtnNieClick();
            else FormModProc->BitBtnSuspClick();
            ended = WaitFor([&] { return AtRest(); }, ChaosRoundMs);
        }
        chaos.Quiet();
        // (1) it ends within its bound.
        ASSERT_TRUE(ended) << "state " << CommState << " step " << FormModProc->SessionStep << "\n"
                           << Log().right(4000).toStdString();
        WaitSettled(c.op != SessionOp::Start);
        ASSERT_FALSE(HasFatalFailure());
        const QStringList memo = Memo();
        if (std::getenv("T10_CHAOS_ROUNDS"))
            std::printf("chaos %s seed=%llu faults=%d: %s\n", c.name, static_cast<unsigned long long>(seed),
                        int(chaos.Faults().size()), memo.join('|').left(80).toUtf8().constData());
        const QString start = kv5 ? QStringLiteral("ST") : QStringLiteral("1");
        const QString end = kv5 ? QStringLiteral("SP") : QStringLiteral("A");
        const QString suspend = kv5 ? QStringLiteral("SZ") : QStringLiteral("&");
        if (c.op == SessionOp::Start) {
            // (2) a session said stands only when the panel started one.
            if (InSession()) {
                EXPECT_TRUE(memo.contains(Tekst(txt::mdJestPolaczenie))) << memo.join('|').toStdString();
                EXPECT_TRUE(panel.Commands.contains(start)) << panel.Commands.join(',').toStdString();
            } else {
                // (3) no session: hung up, the modem ready, no session said last.
                EXPECT_NE(memo.isEmpty() ? QString() : memo.last(), Tekst(txt::mdJestPolaczenie));
            }
            if (clean) {
                EXPECT_TRUE(InSession()) << memo.join('|').toStdString();
            }
        } else {
            const QString done = c.op == SessionOp::End ? Tekst(txt::mdZakonczono) : Tekst(txt::mdZawieszono);
            const QString other = c.op == SessionOp::End ? Tekst(txt::mdZawieszono) : Tekst(txt::mdZakonczono);
            const QString cmd = c.op == SessionOp::End ? end : suspend;
            // (2) said done only once the panel took the command; never the other one.
            if (Said(memo, done)) {
                EXPECT_TRUE(panel.Commands.contains(cmd)) << panel.Commands.join(',').toStdString();
            }
            EXPECT_FALSE(Said(memo, other)) << memo.join('|').toStdString();
            if (clean) {
                EXPECT_TRUE(Said(memo, done)) << memo.join('|').toStdString();
            }
        }
        // Nothing the user did went to the panel as another session's start.
        if (c.op != SessionOp::Start) {
            EXPECT_FALSE(panel.Commands.contains(start)) << panel.Commands.join(',').toStdString();
        }
        EXPECT_TRUE(shown.isEmpty() || !shown.join('|').contains(Tekst(txt::mdJestPolaczenie))) << shown.join('|').toStdString();
        WaitFor([&] { return chaos.Idle(); }, 5000);
        Pump(ChaosLateMaxMs + 100);
        if (chaos.LineDown()) chaos.LineBack();
    }
};
}  // namespace

TEST_P(SessionChaos, SaysWhatThePanelDidAndTheNextIsUnaffected)
{
    const SessionChaosCase c = GetParam();
    Prepare(c.type);
    if (c.op != SessionOp::Start) Call();
    else {
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); }, 20000));
    }
    ASSERT_FALSE(HasFatalFailure());
    for (const uint64_t seed : ChaosSeeds(c.seeds)) {
        SessionRound(c, seed);
        if (HasFatalFailure()) return;
    }
    // (5) a clean line after the rounds: the operation ends well.
    SessionRound(c, 1000, true);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionChaos,
                         ::testing::Values(SessionChaosCase{"Kv10Start", 4, SessionOp::Start, {31}},
                                           SessionChaosCase{"Kv10End", 4, SessionOp::End, {32, 556185491703157959ull, 9681965643211527223ull}},
                                           SessionChaosCase{"Kv10Suspend", 4, SessionOp::Suspend, {33, 6158800033061260068ull}},
                                           SessionChaosCase{"Kv6Start", 102, SessionOp::Start, {34}},
                                           SessionChaosCase{"Kv6End", 102, SessionOp::End, {35, 5142429227904218815ull, 3868338013317153280ull}},
                                           SessionChaosCase{"Kv6Suspend", 102, SessionOp::Suspend, {36, 6158800033061260068ull, 556185491703157959ull}},
                                           SessionChaosCase{"Kv5Start", 80, SessionOp::Start, {37}},
                                           SessionChaosCase{"Kv5End", 80, SessionOp::End, {38}},
                                           SessionChaosCase{"Kv5Suspend", 80, SessionOp::Suspend, {39}}),
                         [](const auto &i) { return std::string(i.param.name); });

// The same rounds over the KV-6 and KV-5 service port (the local link: no modem between).
namespace {
class LocalChaos : public ModemChaos {
protected:
    void SetUp() override
    {
        answer = T10Dlg::No;
        StartUp("Com2");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        ModemXferHooks().settleMs = 0;
        ModemXferHooks().readTimeoutMs = ModemXferHooks().writeTimeoutMs = ChaosReplyMs;
        ModemXferHooks().kv5ReadTimeoutMs = ModemXferHooks().kv5WriteTimeoutMs = ChaosReplyMs;
        FormModProc->Times.KeepAliveIdle = 600000;
        FormModProc->Times.EndRepeat = ChaosReplyMs;
        Form1->PortRS.SetName("Com2");
        Form1->Tag = 0;
        chaos.SetSpecials({QByteArray("\x01", 1), QByteArray("\x01OK", 3), QByteArray("\x01NG", 3),
                           QByteArray("\x01ST", 3), QByteArray("\xFF\xFF\xFF", 3)});
    }
    static QByteArray ImageBytes(int a, int n) { return QByteArray(reinterpret_cast<const char *>(&PanelImage[a]), n); }
    // The local connection command with new KV-6 data; the panel, at their identifiers,
    // starts its service function once the wait shows.
    void ConnectLocal()
    {
        const bool kv5 = panel.Type == 80;
        panel.Commands.clear();
        if (kv5) ASSERT_TRUE(SelectPanelType(4));  // data of another family: the hello chooses
        else Form1->KV10V4plus1Click(Form1->KV51);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([&] {
                auto *d = qobject_cast<QDialog *>(Form1->LocalWaitDialog);
                return d && d->isVisible();
            }, 5000));
            ran = true;
            panel.Identifier = kv5 ? ImageBytes(pv::HasCent.a, 8) : ImageBytes(pv::has_cent.a, 3);
            panel.Password = kv5 ? ImageBytes(pv::HasKomp.a, 8) : ImageBytes(pv::has_komp.a, 3);
            line.StartService();
        });
        Form1->ApplyUserRights();
        QAction *item = kv5 ? Form1->KV5v1RS2321 : Form1->KV6v4RS2321;
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_TRUE(ran);
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 20000)) << Log().toStdString();
        // The hello's own message ("Odebrano zgłoszenie centrali") is no box of the rounds.
        ASSERT_TRUE(WaitFor([&] { return shown.contains(QStringLiteral("Odebrano zgłoszenie centrali")); }, 20000))
            << shown.join('|').toStdString();
        WaitSettled(false);
        ASSERT_FALSE(HasFatalFailure());
        shown.clear();
        panel.Type = DeviceType;
        if (kv5) {
            panel.Image5.replace(pv::HasCent.a, 8, panel.Identifier);
            panel.Image5.replace(pv::HasKomp.a, 8, panel.Password);
        }
        panel.Reset();
    }
    void RecoverLocal()
    {
        if (chaos.LineDown()) chaos.LineBack();
        if (CommState == modem_ready_ && LocalLink) return;
        Form1->AppIdle();
        if (Form1->Zakocz1->isVisible() && Form1->Zakocz1->isEnabled()) Form1->Zakocz1->trigger();
        ASSERT_TRUE(WaitFor([] { return CommState == stop_ && !LocalLink; }, 20000)) << Log().toStdString();
        WaitSettled(false);
        ASSERT_FALSE(HasFatalFailure());
        ConnectLocal();
    }
    TServicePort line{pty, panel};
};
class LocalChaosRun : public LocalChaos {};
}  // namespace

TEST_P(LocalChaosRun, EndsTrueAndTheNextOperationIsUnaffected)
{
    const ModemChaosCase c = GetParam();
    panel.Type = c.type;
    line.Baud = 2400;
    ConnectLocal();
    ASSERT_FALSE(HasFatalFailure());
    for (const uint64_t seed : ChaosSeeds(c.seeds)) {
        Round(c, seed);
        if (HasFatalFailure()) return;
        RecoverLocal();
        if (HasFatalFailure()) return;
    }
    Round(c, 1000, true);
}

// Two readings from one key over the service port (the row above, KV-6).
namespace {
class SameKeyLocal : public LocalChaos {};
}  // namespace

TEST_P(SameKeyLocal, TwoReadingsFromOneKeyDoNotConfirm)
{
    const ModemChaosCase c = GetParam();
    panel.Type = c.type;
    line.Baud = 2400;
    ConnectLocal();
    ASSERT_FALSE(HasFatalFailure());
    SameKeyDamage(8);
    Round(c, 1000, true);
    EXPECT_TRUE(LogLines().join('\n').contains(QStringLiteral("ten sam klucz"))) << Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(ServicePort, SameKeyLocal,
                         ::testing::Values(ModemChaosCase{"Kv6Read", 100, ChaosOp::Read, {}}),
                         [](const auto &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(ServicePort, LocalChaosRun,
                         ::testing::Values(ModemChaosCase{"Kv6Read", 100, ChaosOp::Read, {11, 12, 4835811004141272927ull}},
                                           ModemChaosCase{"Kv6Write", 100, ChaosOp::Write, {13}},
                                           // The same over the service port: 10858045196691173421, 13131430271549279241,
                                           // 18042454339869755824, 4615867206353255682 (read), 17220302431595863534 (write).
                                           ModemChaosCase{"Kv5Read", 80, ChaosOp::Read,
                                                          {19, 10858045196691173421ull, 13131430271549279241ull,
                                                           18042454339869755824ull, 4615867206353255682ull}},
                                           // WR frames flipped so that their check held, stored by the panel: 12019959856661523656.
                                           ModemChaosCase{"Kv5Write", 80, ChaosOp::Write, {21, 17220302431595863534ull, 12019959856661523656ull}}),
                         [](const auto &i) { return std::string(i.param.name); });
