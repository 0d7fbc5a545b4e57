// Line chaos on the CMX module link: seeded random faults between the real port
// component and the module stand-in, each round an operation started as the user
// starts it, then the invariants judged from what the user and the module see.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/cmx/CmxLineFixture.h"
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/CmxModule.h"
#include "tests/devices/LineChaos.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
const char *const kNoAnswer = "Centrala alarmowa nie odpowiada.";
const char *const kPartly = "Zapis przerwany - dane w module mogą być zapisane tylko częściowo.";

enum class TChaosOp { Read, Write, Identify };
struct ChaosCase {
    const char *version;
    const char *access;
    TChaosOp op;
    uint64_t seed;                // the round CI runs
    std::vector<uint64_t> found = {};  // rounds a soak found wrong, kept
};

struct CmxChaos : CmxLineFixture, ::testing::WithParamInterface<ChaosCase> {
    void SetUp() override
    {
        CmxLineFixture::SetUp();
        // Shortened for the rounds: the tick (the answer's interval), the pause at a transfer's
        // end (the fixture's) and the quiet time after a block asked twice.
        TFormCMX4::TickMs = 150;
        TFormCMX4::QuietBeforeNextMs = 300;
        chaos.SetSpecials({"$", "\r\n", "$8", "$83", "$84", "0", "F"});
    }
    int Box(const QString &t, T10Dlg::Kind kind) override
    {
        // The questions (save the data first?) are no result of an operation.
        if (kind == T10Dlg::Confirmation || t == Tekst(txt::txZapisacNoweDane) || t.startsWith(Tekst(txt::txZapisacZmianyDoPliku)))
            return T10Dlg::No;
        shown << t;
        // What the user sees as the box shows.
        shownImage = PanelImage;
        shownRef = PanelImageRef;
        return T10Dlg::No;
    }
    void RandomImage(std::mt19937_64 &rng, std::array<std::uint8_t, 1024> &image)
    {
        // Runs of equal blocks as real data have them, and random ones.
        for (int b = 0; b < 64; ++b) {
            const bool same = b > 0 && (rng() % 3 == 0);
            for (int i = 0; i < 16; ++i)
                image[std::size_t(b * 16 + i)] = same ? image[std::size_t((b - 1) * 16 + i)] : std::uint8_t(rng());
        }
    }
    bool Idle() const
    {
        return FormCMX4 && FormCMX4->Session().ReadBlock == -1 && FormCMX4->Session().WriteBlock == -1 && !FormCMX4->Session().EndPauseRunning() &&
               !Form1->TimerMSG->isActive() && ErrorMessage.isEmpty();
    }
    bool Ready() const { return Idle() && FormCMX4->Session().LoggedIn && TFormCMX4::DataVersion == QString::fromLatin1(module.Version); }
    bool ImageIs(const std::uint8_t *img, const std::uint8_t *bytes) const
    {
        return std::memcmp(img, bytes, size_t(Blocks() * 16)) == 0;
    }
    // The blocks that differ, for the failure's text.
    std::string Differ(const std::uint8_t *img, const std::uint8_t *bytes) const
    {
        std::string d = " (blocks";
        for (int b = 0; b < Blocks(); ++b)
            if (std::memcmp(img + b * 16, bytes + b * 16, 16) != 0) d += " " + QString::number(b * 16, 16).toStdString();
        return d + ")";
    }
    // A clean line: the module logged in and read, the program holding its bytes.
    bool CleanRead()
    {
        if (!WaitFor([&] { return Ready(); }, 30000)) return false;
        shown.clear();
        const int reads = Count(0x03);
        Form1->ToolButtonRdClick(nullptr);
        if (!WaitFor([&] { return Count(0x03) >= reads + Blocks() && Ready(); }, 30000)) return false;
        return shown.isEmpty() && ImageIs(PanelImage.data(), module.Image.data()) && ImageIs(PanelImageRef.data(), module.Image.data());
    }
    TLineChaos chaos{pty};  // after the fixture's pty: it detaches first
    TPanelImage shownImage {}, shownRef {};
};

std::string ChaosName(const ::testing::TestParamInfo<ChaosCase> &i)
{
    static const char *const ops[] = {"Read", "Write", "Identify"};
    return std::string("v") + QString::fromLatin1(i.param.version).remove('.').toStdString() + "_" + ops[int(i.param.op)];
}
}

// Each round: a random image in the module and in the program, the operation under random
// line faults, then: it ends; ended well, the program holds the module's bytes (read) or the
// module holds every block sent (write); ended badly, the box says so (a write that may have
// left part of the module written says that too) and a read leaves the images as they were;
// a clean read after it holds the module's bytes.
TEST_P(CmxChaos, EndsTrueAndTheNextOperationIsClean)
{
    const ChaosCase c = GetParam();
    module.Version = c.version;
    module.AccessCode = c.access;
    Form1->ModuCMX41Click(nullptr);
    ASSERT_TRUE(WaitFor([&] { return Ready(); }, 30000));
    const QList<TChaosKind> kinds = {TChaosKind::Cut,     TChaosKind::Lose,    TChaosKind::Flip,   TChaosKind::Insert,
                                     TChaosKind::Twice,   TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                     TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};
    std::vector<uint64_t> fixed {c.seed};
    fixed.insert(fixed.end(), c.found.begin(), c.found.end());
    for (const uint64_t seed : ChaosSeeds(fixed)) {
        const TChaosRates rates = TChaosRates::Pick(seed, kinds, 0.15, 3000);
        std::mt19937_64 rng(ChaosMix(seed, 77));
        RandomImage(rng, module.Image);
        std::memcpy(module.Image.data() + 756, "\0\0\0\0\0\0", 6);  // the CMX-4's empty download password
        std::array<std::uint8_t, 1024> mine {};
        RandomImage(rng, mine);
        std::memcpy(mine.data() + 756, module.Image.data() + 756, 6);
        std::memcpy(PanelImage.data(), mine.data(), 1024);
        std::memcpy(PanelImageRef.data(), mine.data(), 1024);
        NoteDataUnchanged();  // no save question before an automatic read
        const TPanelImage imageBefore = PanelImage, refBefore = PanelImageRef;
        const std::array<std::uint8_t, 1024> moduleBefore = module.Image;
        shown.clear();
        {
            TChaosRound round(chaos, seed, rates);
            QElapsedTimer roundClock;
            roundClock.start();
            const int written = module.BlocksWritten;
            switch (c.op) {
            case TChaosOp::Read:
                Form1->ToolButtonRdClick(nullptr);
                break;
            case TChaosOp::Write:
                Form1->ToolButtonWRClick(nullptr);
                break;
            case TChaosOp::Identify:
                // The module asked who it is as the editor opens: identified, logged in, read.
                FormCMX4->close();
                ASSERT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));
                Form1->ModuCMX41Click(nullptr);
                break;
            }
            ASSERT_NE(FormCMX4, nullptr);
            // (1) it ends: its transfer over, or the editor logged in again after a failure.
            const bool ended = WaitFor([&] {
                if (!Idle()) return false;
                if (c.op == TChaosOp::Identify) return FormCMX4->Session().LoggedIn || !shown.isEmpty();
                return c.op == TChaosOp::Read ? (Count(0x03) > 0) : module.BlocksWritten > written || !shown.isEmpty();
            }, 60000);
            ASSERT_TRUE(ended) << "the operation never ended";
            const bool well = shown.isEmpty();
            if (std::getenv("T10_CHAOS_TRACE"))
                std::printf("seed %llu %s %s in %lld ms\n", (unsigned long long)seed, well ? "well" : "badly",
                            rates.Text().toUtf8().constData(), (long long)roundClock.elapsed());
            if (well) {
                // (2) the program holds the module's bytes, or the module what was sent.
                if (c.op == TChaosOp::Write) {
                    EXPECT_TRUE(ImageIs(mine.data(), module.Image.data())) << "the module lacks what was written" << Differ(mine.data(), module.Image.data());
                } else {
                    EXPECT_EQ(FormCMX4->Session().ModuleVersion, QString::fromLatin1(module.Version));
                    EXPECT_TRUE(ImageIs(PanelImage.data(), module.Image.data())) << "the image is not the module's" << Differ(PanelImage.data(), module.Image.data());
                    EXPECT_TRUE(ImageIs(PanelImageRef.data(), module.Image.data())) << "the reference is not the module's";
                }
            } else {
                // (3) the true reason, and a read's images as before.
                EXPECT_TRUE(shown.first().startsWith(QString::fromUtf8(kNoAnswer))) << shown.first().toStdString();
                const bool touched = std::memcmp(module.Image.data(), moduleBefore.data(), 1024) != 0;
                if (c.op == TChaosOp::Write && touched && !ImageIs(mine.data(), module.Image.data())) {
                    EXPECT_TRUE(shown.first().endsWith(QString::fromUtf8(kPartly))) << "a partly written module not said";
                }
                if (c.op == TChaosOp::Read) {
                    EXPECT_TRUE(std::memcmp(shownImage.data(), imageBefore.data(), 1024) == 0 &&
                                std::memcmp(shownRef.data(), refBefore.data(), 1024) == 0) << "a failed read changed the images";
                }
            }
            if (HasFailure() && std::getenv("T10_CHAOS_TRACE"))
                std::printf("program log:\n%s\n", LogLines().mid(std::max(0, int(LogLines().size()) - 400)).join('\n').toUtf8().constData());
            if (HasFailure() && std::getenv("T10_CHAOS_JOURNAL")) std::printf("journal:\n%s\n", chaos.Journal().toUtf8().constData());
            chaos.Quiet();
        }
        // (4) holds by the operation's nature here: each block request may be repeated (a read,
        // or the same bytes to the same place). (5) the next operation on a clean line.
        ASSERT_TRUE(WaitFor([&] { return chaos.Idle(); }, 10000));
        QElapsedTimer cleanClock;
        cleanClock.start();
        EXPECT_TRUE(CleanRead()) << "seed " << seed << ": the read after the round";
        if (std::getenv("T10_CHAOS_TRACE")) std::printf("  clean read in %lld ms\n", (long long)cleanClock.elapsed());
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, CmxChaos,
                         ::testing::Values(// A block's doubled answers both in the ring behind the next block's request: the
                                           // copy after the one dropped taken as asked again (on a loaded machine).
                                           ChaosCase{"4.09", "", TChaosOp::Read, 11, {11423834461877509017ull, 8621894714573133076ull}},
                                           ChaosCase{"4.09", "", TChaosOp::Write, 12},
                                           ChaosCase{"4.09", "", TChaosOp::Identify, 13, {13296590252576601295ull}},
                                           // A block's late answer (behind the answers of its twin) taken for the next
                                           // block long after it was read.
                                           ChaosCase{"1.09", "000000", TChaosOp::Read, 14, {16085926181929090530ull}},
                                           // An acknowledgement doubled, the next block's frame flipped.
                                           ChaosCase{"1.09", "000000", TChaosOp::Write, 15,
                                                     {3230818754564151725ull, 7801073728225263900ull}},
                                           ChaosCase{"1.09", "000000", TChaosOp::Identify, 16, {2121702541893887528ull}},
                                           ChaosCase{"2.10", "000000", TChaosOp::Read, 17, {522948842220104235ull}},
                                           ChaosCase{"2.10", "000000", TChaosOp::Write, 18},
                                           ChaosCase{"2.10", "000000", TChaosOp::Identify, 19}),
                         ChaosName);
