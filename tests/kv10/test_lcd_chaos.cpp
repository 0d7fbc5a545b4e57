// The LCD keypad read and write against line faults, started with the LCD page's own
// buttons through the real port component, the keypad stand-in behind the line-fault
// layer: a table of the named faults over the request kinds, and seeded rounds. The
// response interval is shortened to 300 ms (late replies scaled with it), the quiet
// wait before a doubtful step is asked again to 500 ms.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>
#include <QTabBar>
#include "comm/LcdTransfer.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "kv10/UnitDane10Lcd.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/LcdKeypad.h"
#include "tests/devices/LineChaos.h"
#include "tests/kv10/Dane10Fixture.h"

namespace {
const QString Partial = QStringLiteral("Zapis przerwano w trakcie: centrala może mieć zapisaną tylko część danych. Zapisz dane ponownie.");
constexpr int Kp = 2;  // the keypad of the tab chosen

class LcdChaos : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogClear();
        CreateStartupWindows();
        LoadKv10Template(4);
        ASSERT_TRUE(Form1 && SerialPort && pty.Ok());
        pty.Attach("Com2");
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        SerialPort->SetWriterPauses(1, 0);
        Form1->RsTimeoutMs = 300;
        Form1->TmrRsTout->setInterval(300);
        LcdTransferHooks().quietBeforeNextMs = 500;
        LcdTransferHooks().doubledAnswerMs = 1500;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return int(T10Dlg::Ok);
        });
        Form1->resize(1280, 900);
        Form1->show();
        Form1->Dane1Click();
        ASSERT_NE(FormDn, nullptr);
        QApplication::processEvents();
        FormDn->PC1->SetActivePage(FormDn->TabSheetLCD);
        FormDn->PC1Change();
        lcd = FormDn->Lcd;
        lcd->TCNrLcd->setCurrentIndex(Kp - 1);
        chaos.SetSpecials({QByteArray("\xFF", 1), QByteArray("\xFF\x24", 2), QByteArray("\xFF\x30", 2), QByteArray("\xFF\x30\xEF", 3)});
    }
    void TearDown() override
    {
        delete FormDn;
        T10Dlg::SetAnswerer(nullptr);
        LcdTransferHooks().quietBeforeNextMs = 1500;
        LcdTransferHooks().doubledAnswerMs = 3000;
        LcdTransferHooks().lastAddress = LcdLastAddress;
        DestroyStartupWindows();
    }
    // The keypad's image and the program's of other seeds; a few runs of equal groups.
    void MakeImages(std::uint64_t seed)
    {
        std::mt19937_64 rng(seed);
        for (auto &b : keypad.Image) b = std::uint8_t(rng());
        for (int k = 0; k < 4; ++k)
            for (auto &b : LcdImages[std::size_t(k)]) b = std::uint8_t(rng());
        for (int r = 0; r < 3; ++r) {
            const int at = 4 * int(4 + rng() % std::max(1, Last() / 4 - 8));
            for (int i = at; i < std::min(at + 32, TLcdKeypad::Size); ++i) keypad.Image[std::size_t(i)] = ' ';
            for (int i = at; i < std::min(at + 32, 2048); ++i) LcdImages[Kp - 1][std::size_t(i)] = ' ';
        }
        keypad.Image[1] = '4';
        keypad.Image[2] = '1';
        keypad.Image[3] = '2';
    }
    // The transfers cover addresses 0..Last() (the named rows shorten them to 32 steps, the
    // suite's own seeds to 64; a soak runs them whole, or T10_LCD_STEPS long).
    static int Last() { return LcdTransferHooks().lastAddress; }
    static void Shorten() { LcdTransferHooks().lastAddress = 252; }
    // The named rows' transfers: 32 steps (every request kind is faulted within them).
    static void ShortenRows() { LcdTransferHooks().lastAddress = 124; }
    bool Run(bool write, int boundMs)
    {
        Form1->ApplyUserRights();
        shown.clear();
        ui::Click(write ? lcd->BitBtn2 : lcd->BitBtn1);
        return WaitFor([&] { return !shown.isEmpty() && CommState == stop_; }, boundMs);
    }
    void Settle()
    {
        chaos.Quiet();
        WaitFor([&] { return chaos.Idle(); }, 5000);
        Pump(700);
    }
    static QString Done(bool write)
    {
        return write ? QStringLiteral("Zapisano dane manipulatora LCD strefy %1.").arg(Kp)
                     : QStringLiteral("Odczytano dane manipulatora LCD strefy %1.\rLCD v.4.12").arg(Kp);
    }
    // The invariants of a transfer that has ended; `image`: the program's image before it,
    // `before`: the keypad's.
    void ExpectTruth(bool write, const TLcdKeypadImage &image, const std::array<std::uint8_t, TLcdKeypad::Size> &before)
    {
        ASSERT_FALSE(shown.isEmpty());
        const QString box = shown.join(QStringLiteral(" | "));
        const bool well = shown.last() == Done(write);
        if (well) {
            EXPECT_EQ(shown.size(), 1) << box.toStdString();
        }
        // (A request damaged on the line may make the keypad read or write beyond its
        // bytes: the line's doing, judged by what the keypad then holds.)
        const TLcdKeypadImage &ours = LcdImages[Kp - 1];
        if (!write) {
            if (well) {
                for (int i = 0; i < Last() + 4; ++i) ASSERT_EQ(ours[std::size_t(i)], keypad.Image[std::size_t(i)]) << "byte " << i;
            } else {
                EXPECT_FALSE(box.contains(QStringLiteral("Odczytano"))) << box.toStdString();
            }
            if (!well) {
                for (int i = 0; i < 2048; ++i) ASSERT_EQ(ours[std::size_t(i)], image[std::size_t(i)]) << "byte " << i << " changed by a failed read";
            }
            for (int i = Last() + 4; i < 2048; ++i) ASSERT_EQ(ours[std::size_t(i)], image[std::size_t(i)]) << i;
            return;
        }
        EXPECT_EQ(keypad.Image[0], before[0]) << "byte 0 is never written";
        if (well) {
            for (int i = 1; i < Last() + 4; ++i)
                ASSERT_EQ(keypad.Image[std::size_t(i)], ours[std::size_t(i)]) << "keypad byte " << i << " is not what was sent";
            for (int i = Last() + 4; i < TLcdKeypad::Size; ++i)
                ASSERT_EQ(keypad.Image[std::size_t(i)], before[std::size_t(i)]) << "keypad byte " << i << " beyond the transfer";
        } else {
            EXPECT_FALSE(box.contains(QStringLiteral("Zapisano"))) << box.toStdString();
            if (keypad.Image != before) {
                EXPECT_TRUE(box.contains(Partial)) << "the keypad was changed, unsaid: " << box.toStdString();
            }
        }
    }
    // Invariant 5: the same transfer on a clean line ends well.
    void ExpectNextClean(bool write)
    {
        const TLcdKeypadImage image = LcdImages[Kp - 1];
        const auto before = keypad.Image;
        ASSERT_TRUE(Run(write, 120000));
        EXPECT_EQ(shown.last(), Done(write)) << LogLines().join('\n').toStdString();
        ExpectTruth(write, image, before);
    }

    TPty pty;
    TLcdKeypad keypad{pty};
    TLineChaos chaos{pty};
    QStringList shown;
    TDane10Lcd *lcd = nullptr;
};

// ---- the named faults, over the request kinds -----------------------------------

// The request kinds, each faulted in one transfer of 32 steps: the read's 22 (replies 1
// and 40), the write's version read (reply 0), a 36 (reply 3: the ack at 8), a read-back
// 22 (reply 6: at 12), a 22 of the last pass (its first reply) and the end 40 (the last
// reply), the write at 12 lost on its way as well.
struct TFaultRow {
    const char *name;
    std::function<void(TLineChaos &, int reply)> arm;
};
const TFaultRow Faults[] = {
    {"latePast", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Late, 0, 420}); }},
    {"lateWithin", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Late, 0, 200}); }},
    {"doubled", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Twice, 0, 60}); }},
    {"doubledBackToBack", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Twice, 0, 0}); }},
    {"cut", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Cut, 2}); }},
    {"zeroInside", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Insert, 2, 0, 0, QByteArray(1, '\0')}); }},
    {"zeroBeforeCheck", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Insert, 6, 0, 0, QByteArray(1, '\0')}); }},
    {"flipped", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Flip, 2, 0, 0x10}); }},
    // Given up at its time-out, then its answer behind the resend's.
    {"answerOfGivenUp", [](TLineChaos &c, int r) { c.Arm(r, {TChaosKind::Late, 0, 700}); }},
};
void PrintTo(const TFaultRow &r, std::ostream *os) { *os << r.name; }
class LcdFaultRow : public LcdChaos, public ::testing::WithParamInterface<TFaultRow> {};

// Failed before: read × doubled, latePast, answerOfGivenUp (a late or doubled answer
// stored for the next address, the read said done); write × doubled (the ack of the
// write at 8 taken for the one at 12, which never reached the keypad: "Zapisano"); a
// zero before the check byte passes it 1 time in 256 (the frame's form was never
// checked); a read that ended badly left the steps read in the image.
TEST_P(LcdFaultRow, EveryRequestKindEndsWithTheKeypadsTruth)
{
    const TFaultRow &f = GetParam();
    ShortenRows();
    const int steps = Last() / 4;  // the write's addresses 4..Last()
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        MakeImages(write ? 11 : 10);
        const TLcdKeypadImage image = LcdImages[Kp - 1];
        const auto before = keypad.Image;
        chaos.Begin(write, {});
        if (write) {
            for (const int r : {0, 3, 6, 1 + 2 * steps, 1 + 4 * steps}) f.arm(chaos, r);
            chaos.ArmRequest({TChaosKind::ReqDrop, 34});
        } else {
            for (const int r : {1, 40}) f.arm(chaos, r);
        }
        LogClear();
        ASSERT_TRUE(Run(write, 120000)) << LogLines().join('\n').toStdString();
        Settle();
        ExpectTruth(write, image, before);
        EXPECT_EQ(shown.last(), Done(write)) << LogLines().join('\n').toStdString();
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LcdFaultRow, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<TFaultRow> &i) { return std::string(i.param.name); });

// Every write × a step refused to the end (the keypad answering another frame) and an
// acknowledgement never whole: the write ends, saying the keypad may hold part of it.
TEST_F(LcdChaos, AWriteWhoseStepsAreNeverAnsweredWholeEndsSayingSo)
{
    struct Row {
        const char *name;
        std::function<void(TLcdKeypad &)> arm;
    };
    const Row rows[] = {
        {"refused", [](TLcdKeypad &k) { k.WrongAt = 30; k.WrongReplyCount = 1000; }},
        {"ackNeverWhole", [](TLcdKeypad &) {}},
    };
    Shorten();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        MakeImages(7);
        const TLcdKeypadImage image = LcdImages[Kp - 1];
        const auto before = keypad.Image;
        chaos.Begin(7, {});
        if (std::string(r.name) == "ackNeverWhole") {
            for (int i = 31; i < 200; ++i) chaos.Arm(i, {TChaosKind::Cut, 2});
        } else {
            r.arm(keypad);
        }
        ASSERT_TRUE(Run(true, 120000));
        Settle();
        ExpectTruth(true, image, before);
        EXPECT_TRUE(shown.last().endsWith(Partial)) << shown.join(" | ").toStdString();
        keypad.WrongReplyCount = 0;
        keypad.SilentAfter = -1;
        keypad.Silent = false;
        chaos.Begin(8, {});
        ExpectNextClean(true);
    }
}

// ---- seeded rounds -------------------------------------------------------------

const QList<TChaosKind> LcdKinds = {TChaosKind::Cut,   TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                    TChaosKind::Twice, TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                    TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};

class LcdChaosRounds : public LcdChaos, public ::testing::WithParamInterface<bool> {};

TEST_P(LcdChaosRounds, EveryRoundEndsWithTheKeypadsTruth)
{
    const bool write = GetParam();
    // The bound: far longer than a whole transfer with its faults takes on a loaded
    // machine (its steps × the retries would be hours): a round that never ends is stuck.
    const int boundMs = 1500000;
    // The suite keeps few seeds (a transfer is hundreds of steps); a soak carries the numbers.
    // A fixed row found by a soak (read): a read request damaged on its way passed the keypad's
    // check byte and was answered for another address (its bytes stored for this one).
    const std::vector<uint64_t> seeds = {write ? 2u : 11167194726920703914ull};
    // T10_LCD_STEPS=N: a soak of transfers of N steps.
    if (const char *n = std::getenv("T10_LCD_STEPS"); n && *n)
        LcdTransferHooks().lastAddress = std::clamp(4 * (std::atoi(n) - 1), 4, LcdLastAddress);
    else if (!std::getenv("T10_CHAOS_ROUNDS") && !std::getenv("T10_CHAOS_SEED"))
        Shorten();
    for (const uint64_t seed : ChaosSeeds(seeds)) {
        MakeImages(seed);
        const TLcdKeypadImage image = LcdImages[Kp - 1];
        const auto before = keypad.Image;
        LogClear();
        {
            const TChaosRates rates = TChaosRates::Pick(seed, LcdKinds, 0.1, 2 * Form1->RsTimeoutMs);
            TChaosRound round(chaos, seed, rates);
            const bool ended = Run(write, boundMs);
            EXPECT_TRUE(ended) << "never ended" << LogLines().join('\n').toStdString();
            Settle();
            if (!ended) return;
            ExpectTruth(write, image, before);
        }
        if (HasFailure()) return;
        ExpectNextClean(write);
        if (HasFailure()) return;
        if (std::getenv("T10_CHAOS_ROUNDS")) std::printf("chaos round done: seed %llu\n", static_cast<unsigned long long>(seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Ops, LcdChaosRounds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return std::string(i.param ? "Write" : "Read"); });
}  // namespace
