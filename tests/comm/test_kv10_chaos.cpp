// The KV-10 over RS-232 against line faults, through the real main window
// commands and port component, the panel stand-in behind the line-fault layer:
// the named cases of a slow or faulty line (fixed rows) and seeded rounds of
// random faults for the read, the write and the event read. The response
// interval is shortened to 300 ms for the rounds (late replies scaled with it).
#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include "comm/Kv10Rs.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "tests/comm/OnlineFixture.h"
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/Kv10Panel.h"
#include "tests/devices/LineChaos.h"
#include "tests/devices/Pty.h"

namespace {
const QString ReadDone = QStringLiteral("Odczytano dane centrali.");
const QString WriteDone = QStringLiteral("Zapisano dane.");
const QString EventsDone = QStringLiteral("Odczytano listę zdarzeń centrali.");
const QString Partial = QStringLiteral("Zapis przerwano w trakcie: centrala może mieć zapisaną tylko część danych. Zapisz dane ponownie.");

enum class TOp { Read, Write, Events };

class Kv10Chaos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        CreateStartupWindows();
        ASSERT_TRUE(dir.isValid());
        DataDir = dir.path() + QLatin1Char('/');
        DataFileIndex.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown.append(t);
            return int(T10Dlg::Yes);
        });
        Kv10RsHooks().settleMs = 0;
        SerialPort->SetWriterPauses(5, 0);
        SerialPort->SetHangUpDelays(0, 0);
        SetInterval(300);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        chaos.SetSpecials({QByteArray("\x01", 1), QByteArray("\x01OK.PCF", 7), QByteArray("\x01NG.", 4), "\r"});
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        Kv10RsHooks() = TKv10RsHooks{};
        DestroyStartupWindows();
    }
    void SetInterval(int ms)
    {
        Form1->RsTimeoutMs = ms;
        Form1->TmrRsTout->setInterval(ms);
    }
    // A type-6 panel with an image and events of the seed; the program's data of another seed.
    void MakeImages(std::uint64_t seed)
    {
        std::mt19937_64 rng(seed);
        for (auto &b : panel.Image) b = std::uint8_t(rng());
        const QByteArray ver("VER.06");
        std::copy(ver.begin(), ver.end(), panel.Image.begin());
        panel.Events.fill(0);
        const int first = int(rng() % 256);
        for (int s = 0; s < 200; s += 1 + int(rng() % 5)) {
            const int slot = (first + s) % 256, minute = 100 + s;
            panel.Events[slot * 4 + 0] = std::uint8_t((3 << 4) | (minute >> 8));
            panel.Events[slot * 4 + 1] = std::uint8_t(minute & 0xFF);
            panel.Events[slot * 4 + 2] = std::uint8_t((5 << 5) | 12);
            panel.Events[slot * 4 + 3] = std::uint8_t(slot % 40);
        }
        ASSERT_TRUE(SelectPanelType(6));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(rng());
        for (int i = 0; i < 6; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(ver[i]);
        DataReadDone = true;
        DataFileName = DataDir + "Obiekt.K06";
        EventFileName = "Obiekt.E06";
    }
    void Start(TOp op)
    {
        shown.clear();
        switch (op) {
        case TOp::Read: Form1->ToolButtonRdClick(Form1->ToolButtonRd); break;
        case TOp::Write: Form1->ToolButtonWRClick(Form1->ToolButtonWR); break;
        case TOp::Events: Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv); break;
        }
    }
    // Runs the operation to its box: false when it never ended within `boundMs`.
    bool Run(TOp op, int boundMs)
    {
        Start(op);
        return WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, boundMs);
    }
    // The line is idle: no reply waits in the layer, the program has stopped (its response
    // timer too, no box still due), and nothing has come on the line for longer than an
    // answer's pause may be.
    void Settle()
    {
        chaos.Quiet();
        WaitFor([&] {
            return chaos.Idle() && CommState == stop_ && !Form1->TmrRsTout->isActive() && ResultMessage.isEmpty() &&
                   ErrorMessage.isEmpty() && SerialPort->MsSinceInput() > 200;
        }, 10000);
    }
    static QString Done(TOp op) { return op == TOp::Read ? ReadDone : op == TOp::Write ? WriteDone : EventsDone; }
    bool PanelHolds(const TPanelImage &img) const
    {
        for (int i = 0; i < 1024; ++i)
            if (panel.Image[i] != img[i]) return false;
        return true;
    }
    // The invariants of one operation that has ended. `before`: the program's image,
    // its reference and the panel's memory before it.
    void ExpectTruth(TOp op, const TPanelImage &image, const TPanelImage &ref, const std::array<std::uint8_t, 1024> &panelBefore)
    {
        ASSERT_FALSE(shown.isEmpty());
        const QString box = shown.join(QStringLiteral(" | "));
        const bool well = shown.last() == Done(op);
        // The success text only ever alone, and never beside a failure.
        if (well) {
            EXPECT_EQ(shown.size(), 1) << box.toStdString();
        }
        switch (op) {
        case TOp::Read:
            if (well) {
                for (int i = 0; i < 1024; ++i) {
                    ASSERT_EQ(PanelImageRef[i], panel.Image[i]) << "reference byte " << i;
                    ASSERT_EQ(PanelImage[i], panel.Image[i]) << "image byte " << i;
                }
            } else {
                EXPECT_FALSE(box.contains(ReadDone)) << box.toStdString();
                for (int i = 0; i < 1024; ++i) {
                    ASSERT_EQ(PanelImageRef[i], ref[i]) << "reference byte " << i << " changed by a failed read";
                    ASSERT_EQ(PanelImage[i], image[i]) << "image byte " << i << " changed by a failed read";
                }
            }
            break;
        case TOp::Write:
            if (well) {
                for (int i = 0; i < 1024; ++i) {
                    ASSERT_EQ(panel.Image[i], PanelImage[i]) << "panel byte " << i << " is not what was sent";
                    ASSERT_EQ(PanelImageRef[i], PanelImage[i]) << i;
                }
            } else {
                EXPECT_FALSE(box.contains(WriteDone)) << box.toStdString();
                bool changed = false;
                for (int i = 0; i < 1024; ++i) changed = changed || panel.Image[i] != panelBefore[i];
                if (changed) {
                    EXPECT_TRUE(box.contains(Partial)) << "the panel was changed, unsaid: " << box.toStdString();
                }
            }
            break;
        case TOp::Events:
            if (well) {
                for (int i = 0; i < 1024; ++i) ASSERT_EQ(EventRingImage[i], panel.Events[i]) << "event byte " << i;
            } else {
                EXPECT_FALSE(box.contains(EventsDone)) << box.toStdString();
            }
            break;
        }
    }

    TPty pty;
    TKv10Panel panel{pty};
    TLineChaos chaos{pty};
    QTemporaryDir dir;
    QStringList shown;
};

// ---- the named cases ---------------------------------------------------------

// One fault armed on the line for a write of a type-6 panel (replies counted
// from the first: 0 and 1 the version read's two readings of block 0, 2 WR.PCF0's
// acknowledgement, 3 that of data block 0, 4 the read-back of block 0, 5 WR.PCF1's
// acknowledgement, ...).
struct TWriteFaultRow {
    const char *name;
    std::function<void(TLineChaos &, int interval)> arm;
    bool endsWell;  // false: the write ends badly, saying what was written
    std::function<void(TKv10Panel &)> panelFault = {};
};
void PrintTo(const TWriteFaultRow &r, std::ostream *os) { *os << r.name; }

class Kv10WriteFault : public Kv10Chaos, public ::testing::WithParamInterface<TWriteFaultRow> {};

// Failed before: "late1.05" and "late1.25" (WR.PCF0 sent again into the data phase,
// the panel refusing it: "Błędy transmisji" with a mix of blocks, or nothing written),
// "dataAckCut8Always" and "dataAckNever" (never ended), "doubledReadBeforeDamagedBlock"
// and "secondAckBeforeRefusal" ("Zapisano dane." with block 0 refused).
TEST_P(Kv10WriteFault, EndsWithThePanelsTruthAndNeverSendsWrPcfIntoItsDataPhase)
{
    const TWriteFaultRow &row = GetParam();
    const int interval = 300;
    MakeImages(58);
    const TPanelImage image = PanelImage, ref = PanelImageRef;
    const auto panelBefore = panel.Image;
    chaos.Begin(58, {});
    row.arm(chaos, interval);
    if (row.panelFault) row.panelFault(panel);
    ASSERT_TRUE(Run(TOp::Write, 60000)) << LogLines().join('\n').toStdString();
    Settle();
    const QString log = LogLines().join('\n');
    ExpectTruth(TOp::Write, image, ref, panelBefore);
    EXPECT_EQ(shown.last() == WriteDone, row.endsWell) << shown.join(" | ").toStdString() << log.toStdString();
    EXPECT_EQ(panel.CommandsAsData, 0) << log.toStdString();
    // The next write on a clean line is unaffected.
    panel.OnCommand = nullptr;
    panel.Silent = panel.SilentData = false;
    panel.DataAckCut = -1;
    const auto beforeNext = panel.Image;
    ASSERT_TRUE(Run(TOp::Write, 20000));
    ExpectTruth(TOp::Write, PanelImage, PanelImageRef, beforeNext);
    EXPECT_EQ(shown.last(), WriteDone);
}

INSTANTIATE_TEST_SUITE_P(Rows, Kv10WriteFault, ::testing::Values(
    TWriteFaultRow{"late1_05", [](TLineChaos &c, int ms) { c.Arm(2, {TChaosKind::Late, 0, ms * 105 / 100}); }, true},
    TWriteFaultRow{"late1_25", [](TLineChaos &c, int ms) { c.Arm(2, {TChaosKind::Late, 0, ms * 125 / 100}); }, true},
    TWriteFaultRow{"late0_5", [](TLineChaos &c, int ms) { c.Arm(2, {TChaosKind::Late, 0, ms / 2}); }, true},
    TWriteFaultRow{"late2_5", [](TLineChaos &c, int ms) { c.Arm(5, {TChaosKind::Late, 0, ms * 5 / 2}); }, true},
    TWriteFaultRow{"commandAckLost", [](TLineChaos &c, int) { c.Arm(5, {TChaosKind::Silence}); }, true},
    TWriteFaultRow{"commandAckCut8", [](TLineChaos &c, int) { c.Arm(5, {TChaosKind::Cut, 8}); }, true},
    TWriteFaultRow{"dataAckLost", [](TLineChaos &c, int) { c.Arm(3, {TChaosKind::Silence}); }, true},
    TWriteFaultRow{"dataAckCut8", [](TLineChaos &c, int) { c.Arm(3, {TChaosKind::Cut, 8}); }, true},
    TWriteFaultRow{"dataAckLate", [](TLineChaos &c, int ms) { c.Arm(3, {TChaosKind::Late, 0, ms * 3 / 2}); }, true},
    TWriteFaultRow{"commandAckDoubledLate", [](TLineChaos &c, int ms) { c.Arm(2, {TChaosKind::Twice, 0, ms / 3}); }, true},
    TWriteFaultRow{"versionReadDoubled", [](TLineChaos &c, int ms) { c.Arm(0, {TChaosKind::Twice, 0, ms / 4}); }, true},
    // Every data block's acknowledgement cut after 8 bytes, or never sent: the write ends.
    TWriteFaultRow{"dataAckCut8Always", [](TLineChaos &, int) {}, false, [](TKv10Panel &p) { p.DataAckCut = 8; }},
    TWriteFaultRow{"dataAckNever", [](TLineChaos &, int) {}, false, [](TKv10Panel &p) {
        p.OnCommand = [&p](const QString &cmd) { p.SilentData = p.SilentData || cmd == QLatin1String("WR.PCF1"); };
    }},
    // A late repeat of the version read's block 0, then block 0 damaged on its way to the panel
    // (its refusal must count); a second acknowledgement of WR.PCF0 (the nine bytes of the data
    // block's) before the panel's refusal of the damaged block.
    TWriteFaultRow{"doubledReadBeforeDamagedBlock", [](TLineChaos &c, int ms) {
        c.Arm(1, {TChaosKind::Twice, 0, ms / 3});
        c.ArmRequest({TChaosKind::ReqFlip, 9 + 9 + 9 + 100, 0, 0x21});
    }, true},
    TWriteFaultRow{"secondAckBeforeRefusal", [](TLineChaos &c, int) {
        c.Arm(2, {TChaosKind::Twice, 0, 120});
        c.Arm(3, {TChaosKind::Late, 0, 250});
        c.ArmRequest({TChaosKind::ReqFlip, 9 + 9 + 9 + 100, 0, 0x21});
    }, true}),
    [](const ::testing::TestParamInfo<TWriteFaultRow> &i) { return std::string(i.param.name); });

// A read's first reply late past the interval and cut, the resend's reply whole behind it:
// the two are never joined (failed before with a cut after 31: a mix stored and written).
TEST_F(Kv10Chaos, ALateCutReplyIsNeverJoinedWithTheResendsReply)
{
    for (const int cut : {9, 31, 200, 265}) {
        SCOPED_TRACE(cut);
        MakeImages(cut);
        chaos.Begin(cut, {});
        chaos.Arm(1, {TChaosKind::Late, 0, 330});
        chaos.Arm(1, {TChaosKind::Cut, cut});
        const TPanelImage image = PanelImage, ref = PanelImageRef;
        ASSERT_TRUE(Run(TOp::Read, 20000));
        Settle();
        ExpectTruth(TOp::Read, image, ref, panel.Image);
        EXPECT_EQ(shown.last(), ReadDone);
    }
}

// The write's ends, each saying the truth: nothing of it written when the panel refused
// WR.PCF0 to the end; part of it written when a later block could not be written.
TEST_F(Kv10Chaos, AWriteThatEndsBadlySaysWhetherThePanelMayHoldPartOfIt)
{
    MakeImages(7);
    panel.OnCommand = [&](const QString &cmd) { panel.Silent = cmd == QLatin1String("WR.PCF0"); };
    ASSERT_TRUE(Run(TOp::Write, 30000));
    EXPECT_EQ(shown.last(), QStringLiteral("Centrala alarmowa nie odpowiada."));
    Settle();
    panel.OnCommand = [&](const QString &cmd) { panel.Silent = panel.Silent || cmd == QLatin1String("WR.PCF2"); };
    panel.Silent = false;
    ASSERT_TRUE(Run(TOp::Write, 30000));
    EXPECT_EQ(shown.last(), QStringLiteral("Centrala alarmowa nie odpowiada.\r") + Partial);
    EXPECT_EQ(panel.CommandsAsData, 0);
}

// A block reply broken by a pause on the line: the part before the pause is never
// joined with what follows it, so the block is asked again and the panel's bytes
// stored; a reply whose rest came at once while the program was held up (read late,
// in one piece) is taken as it is. Rows over the reads of settings and events
// (the write's answers are nine bytes, their cut rows are above).
struct TPauseRow {
    const char *name;
    TOp op;
    enum { LostZeroThenNoise, RestAfterPause, RestWhileHeld } kind;
};
void PrintTo(const TPauseRow &r, std::ostream *os) { *os << r.name; }
class Kv10AnswerPause : public Kv10Chaos, public ::testing::WithParamInterface<TPauseRow> {};

// Failed before: "eventsLostZeroThenNoise" (a soak's seed: the event block shifted by a
// byte stored).
TEST_P(Kv10AnswerPause, AReplyIsNeverJoinedAcrossAPauseYetTakenWhenReadLate)
{
    const TPauseRow &row = GetParam();
    const uint64_t seed = 5811659296921669905ull;
    MakeImages(seed);
    const bool events = row.op == TOp::Events;
    const int block = events ? 5 : 1;
    const int at = 186;  // reply byte: data byte 177
    if (events) panel.Events[256 + 177] = 0;
    else panel.Image[256 + 177] = 0;
    const QByteArray reply = panel.BlockReply(block);
    const QString asked = QStringLiteral("RD.PCF") + QChar('0' + block);
    chaos.Begin(seed, {});
    // Reply 2: the block's first reading (each block is read twice).
    if (row.kind == TPauseRow::LostZeroThenNoise) chaos.Arm(2, {TChaosKind::Lose, at});
    else chaos.Arm(2, {TChaosKind::Cut, at});
    bool askedOnce = false;
    std::uint64_t mark = 0;
    panel.OnCommand = [&](const QString &cmd) {
        if (cmd == asked && !askedOnce) {
            askedOnce = true;
            mark = SerialPort->Received();
        }
    };
    const TPanelImage image = PanelImage, ref = PanelImageRef;
    Start(row.op);
    const int part = row.kind == TPauseRow::LostZeroThenNoise ? RsBlockReplySize - 1 : at;
    ASSERT_TRUE(WaitFor([&] { return askedOnce && SerialPort->Received() >= mark + std::uint64_t(part); }, 10000));
    const int pauseMs = 420;
    if (row.kind == TPauseRow::RestWhileHeld) {
        // The rest is on the line at once; the program reads nothing for longer than the pause.
        pty.WriteRaw(reply.mid(at));
        QThread::msleep(pauseMs);
    } else {
        QElapsedTimer t;
        t.start();
        WaitFor([&] { return t.elapsed() >= pauseMs; }, 5000);
        pty.WriteRaw(row.kind == TPauseRow::LostZeroThenNoise ? QByteArray(1, '\0') : reply.mid(at));
    }
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, 20000)) << LogLines().join('\n').toStdString();
    Settle();
    ExpectTruth(row.op, image, ref, panel.Image);
    EXPECT_EQ(shown.last(), Done(row.op)) << LogLines().join('\n').toStdString();
    const bool cutSeen = LogLines().join('\n').contains(QLatin1String("cut by a pause"));
    EXPECT_EQ(cutSeen, row.kind != TPauseRow::RestWhileHeld) << LogLines().join('\n').toStdString();
    EXPECT_EQ(panel.Commands.count(asked), row.kind == TPauseRow::RestWhileHeld ? 2 : 3)
        << panel.Commands.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, Kv10AnswerPause, ::testing::Values(
    TPauseRow{"readLostZeroThenNoise", TOp::Read, TPauseRow::LostZeroThenNoise},
    TPauseRow{"readRestAfterPause", TOp::Read, TPauseRow::RestAfterPause},
    TPauseRow{"readRestWhileHeld", TOp::Read, TPauseRow::RestWhileHeld},
    TPauseRow{"eventsLostZeroThenNoise", TOp::Events, TPauseRow::LostZeroThenNoise},
    TPauseRow{"eventsRestAfterPause", TOp::Events, TPauseRow::RestAfterPause},
    TPauseRow{"eventsRestWhileHeld", TOp::Events, TPauseRow::RestWhileHeld}),
    [](const ::testing::TestParamInfo<TPauseRow> &i) { return std::string(i.param.name); });

// ---- seeded rounds -------------------------------------------------------------

const QList<TChaosKind> RsKinds = {TChaosKind::Cut,   TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                   TChaosKind::Twice, TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                   TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};

class Kv10ChaosRounds : public Kv10Chaos, public ::testing::WithParamInterface<TOp> {};

TEST_P(Kv10ChaosRounds, EveryRoundEndsWithThePanelsTruth)
{
    const TOp op = GetParam();
    // The bound: six counted expiries a step and the retries' replies, for each step of
    // the write with its read-backs, plus the faults' delays.
    const int boundMs = 60000;
    // A fixed row found by a soak: a fault's "NG." inserted into WR.PCF0's acknowledgement
    // (WR.PCF0 was sent again into the data phase).
    std::vector<uint64_t> seeds = {1, 2, 3, 5, 6};
    if (op == TOp::Write) seeds.push_back(17660613968015069910ull);
    // A write whose data block and closing flush were both lost: the panel left waiting
    // for its block took the next read's requests as data (the read asks again behind a flush).
    if (op == TOp::Write) seeds.push_back(3359171292384994432ull);
    // A 0x00 lost inside an event block and a noise 0x00 after a pause: the check still held.
    if (op == TOp::Events) seeds.push_back(5811659296921669905ull);
    // A lost and an inserted 0x00 in one event block, no pause between; a lost 0x00 and a
    // noise 0x00 joined while the program stood still (the pause unseen): the check byte
    // held both, a second reading of the block does not agree.
    if (op == TOp::Events) {
        seeds.push_back(16369005834371263204ull);
        seeds.push_back(14477385146438779591ull);
    }
    // A data block's 0x00 lost on its way, the block completed by the flush of the write's
    // end (its filler then 0x00s): the panel took the block, shifted (the next write failed).
    if (op == TOp::Write) seeds.push_back(4795969034390371224ull);
    // Data blocks flipped so that their check held, taken by the panel: its marker damaged.
    if (op == TOp::Write) seeds.insert(seeds.end(), {1709705968428656083ull, 3302245817835146721ull, 6238545512198948646ull});
    // The same with the marker's first digit damaged: the version read checks the type digit alone.
    if (op == TOp::Write) seeds.push_back(11735885771102929810ull);
    for (const uint64_t seed : ChaosSeeds(seeds)) {
        MakeImages(seed);
        const TPanelImage image = PanelImage, ref = PanelImageRef;
        const auto panelBefore = panel.Image;
        const int asDataBefore = panel.CommandsAsData;
        LogClear();
        {
            const TChaosRates rates = TChaosRates::Pick(seed, RsKinds, 0.3, 2 * Form1->RsTimeoutMs);
            TChaosRound round(chaos, seed, rates);
            const bool ended = Run(op, boundMs);
            EXPECT_TRUE(ended) << "never ended" << LogLines().join('\n').toStdString();
            Settle();
            if (!ended) return;
            ExpectTruth(op, image, ref, panelBefore);
            // The program never sent WR.PCFn into a data phase of its own making (a lost
            // byte of the program's may leave the panel short of a block).
            const bool reqFaults = rates.reqLose > 0 || rates.reqDrop > 0;
            if (!reqFaults) {
                EXPECT_EQ(panel.CommandsAsData, asDataBefore) << LogLines().join('\n').toStdString();
            }
        }
        if (HasFailure()) return;
        // A data block damaged so that its one-byte check still held was taken by the panel
        // itself (the write read it back, wrote it again and said at its end that the panel
        // may hold part of it): the panel's own marker is no longer one the program or the
        // panel had. The next write refuses at the version read and writes nothing, or (the
        // damage outside the type digit the version read checks) writes every block whole.
        const bool markerDamaged = op == TOp::Write && !std::equal(panel.Image.begin(), panel.Image.begin() + 6, panelBefore.begin()) &&
                                   !std::equal(panel.Image.begin(), panel.Image.begin() + 6, PanelImage.data());
        // The next operation, on a clean line, is unaffected.
        const TPanelImage image2 = PanelImage, ref2 = PanelImageRef;
        const auto panel2 = panel.Image;
        ASSERT_TRUE(Run(op, 20000)) << "seed " << seed;
        if (markerDamaged && !shown.join(QStringLiteral(" | ")).contains(WriteDone)) {
            EXPECT_EQ(panel.Image, panel2) << "seed " << seed;
            continue;
        }
        EXPECT_EQ(shown.last(), Done(op)) << "seed " << seed << LogLines().join('\n').toStdString() << "\nline:\n" << chaos.Journal().right(std::getenv("T10_CHAOS_JOURNAL") ? 1 << 24 : 6000).toStdString();
        ExpectTruth(op, image2, ref2, panel2);
        if (HasFailure()) return;
        if (std::getenv("T10_CHAOS_ROUNDS")) std::printf("chaos round done: seed %llu\n", static_cast<unsigned long long>(seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Ops, Kv10ChaosRounds, ::testing::Values(TOp::Read, TOp::Write, TOp::Events),
    [](const ::testing::TestParamInfo<TOp> &i) {
        return std::string(i.param == TOp::Read ? "Read" : i.param == TOp::Write ? "Write" : "Events");
    });
}  // namespace
