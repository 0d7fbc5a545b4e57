// The CMX module session without its editor: a host of the test's own, the real port
// component on a pseudo-terminal, the module stand-in behind it.
#include <cstring>
#include <memory>
#include <QStringList>
#include "cmx/CmxRules.h"
#include "cmx/CmxSession.h"
#include "core/CmxFields.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "platform/T10Dlg.h"
#include "tests/comm/LinkFixture.h"
#include "tests/devices/CmxModule.h"

namespace {
enum class TAloneOp { Read, Write };
enum class TAloneFault { None, Twice, Late };
struct AloneCase {
    const char *name;
    TAloneOp op;
    TAloneFault fault;  // on the answer to block 0100's first request of the operation
};

struct CmxSessionAlone : LinkTest, ::testing::WithParamInterface<AloneCase> {
    void SetUp() override
    {
        LinkTest::SetUp();
        ResetCmxValues();
        ResetCmxFieldOffsets();
        TCmxSession::DataVersion.clear();
        TCmxSession::TickMs = 100;
        TCmxSession::EndPauseMs = 20;
        TCmxSession::QuietBeforeNextMs = 200;
        DeviceType = 244;
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            calls << QStringLiteral("dialog ") + t;
            return T10Dlg::No;
        });
        module.Version = "4.09";
        module.AccessCode = "";  // the CMX-4's download password, empty in both images
        module.Baud = BaudRates[rs.Baud];
        // No block equal to another.
        for (int i = 0; i < 1024; ++i) module.Image[std::size_t(i)] = std::uint8_t(((i * 7 + 3) ^ (i >> 4)) & 0xFF);
        std::memset(module.Image.data() + 756, 0, 6);
        PanelImage.fill(0);
        PanelImageRef.fill(0);
        NoteDataUnchanged();
    }
    void TearDown() override
    {
        session.reset();
        T10Dlg::SetAnswerer(nullptr);
        TCmxSession::TickMs = 500;
        TCmxSession::EndPauseMs = 500;
        TCmxSession::QuietBeforeNextMs = 500;
        ResetCmxFieldOffsets();
        LinkTest::TearDown();
    }
    // The session made, its host the test's: each call noted in order.
    void Start()
    {
        session = std::make_unique<TCmxSession>();
        TCmxSessionHost &h = session->Host;
        h.StatusText = [this](const TCmxStatusText &s) {
            static const char *const states[] = {"none", "logging in", "logged in"};
            Note(QStringLiteral("status ") + QLatin1String(states[int(s.State)]));
        };
        h.Lamps = [this](const QByteArray &) { Note(QStringLiteral("lamps")); };
        h.ExtLamps = [this](const QByteArray &) { Note(QStringLiteral("lamps")); };
        h.ApplyVersion = [this](const QString &v) {
            // The family's layout, as the editor applies it.
            CmxCurrentFamily = CmxFamilyOf(v);
            SetModuleLayout3();
            CmxLastBlock = CmxLastBlockFor(v);
            Note(QStringLiteral("apply ") + v);
            return true;
        };
        h.ShowData = [this](bool always) {
            if (!always) return;
            // What the data show now: the module's bytes (a read) or what it was sent (a write).
            const bool read = std::memcmp(PanelImage.data(), module.Image.data(), 1024) == 0 &&
                              std::memcmp(PanelImageRef.data(), module.Image.data(), 1024) == 0;
            Note(read ? QStringLiteral("data: the module's") : QStringLiteral("data: other than the module's"));
        };
        h.Box = [this](const QString &t, TCmxBox) { Note(QStringLiteral("box ") + t); };
    }
    void Note(const QString &call)
    {
        if (calls.isEmpty() || calls.last() != call) calls << call;
    }
    bool Idle() const
    {
        return session->ReadBlock == -1 && session->WriteBlock == -1 && !session->EndPauseRunning() && CommState == stop_;
    }
    // The calls from `from` on hold these in this order (others between them).
    bool InOrder(int from, const QStringList &want) const
    {
        int at = from;
        for (const QString &w : want) {
            at = int(calls.indexOf(w, at));
            if (at < 0) return false;
            ++at;
        }
        return true;
    }
    int Said(int from) const
    {
        const QStringList c = calls.mid(from);
        return int(c.filter(QStringLiteral("box ")).size() + c.filter(QStringLiteral("dialog ")).size());
    }
    QList<int> Blocks(int from, std::uint8_t code) const
    {
        QList<int> b;
        for (int i = from; i < module.Requests.size(); ++i)
            if (module.Requests[i].Code == code) b << module.Requests[i].Address;
        return b;
    }
    // The session polls again after the operation: a status answer shown.
    bool PollsAfter(int callsFrom)
    {
        return WaitFor([&] { return calls.indexOf(QStringLiteral("lamps"), callsFrom) >= 0; }, 10000);
    }
    // The fault on the answer to the first request for block 0100 with this code.
    void Arm(std::uint8_t code, TAloneFault fault)
    {
        module.BeforeAnswer = [this, code, fault, armed = false](const TCmxModule::TRequest &r) mutable {
            if (fault == TAloneFault::None || armed || r.Code != code || r.Address != 0x100) return;
            armed = true;
            ++faulted;
            if (fault == TAloneFault::Twice) {
                module.TwiceCount = 1;
                module.TwiceGapMs = 0;
            } else if (fault == TAloneFault::Late) {
                module.LateCount = 1;
                module.LateMs = TCmxSession::TickMs * 5 / 2;
            }
        };
    }

    TCmxModule module{pty};
    std::unique_ptr<TCmxSession> session;
    QStringList calls;
    int faulted = 0;  // faults armed on a block's answer
};

QList<int> AloneDistinct(const QList<int> &list)
{
    QList<int> d;
    for (int v : list)
        if (!d.contains(v)) d << v;
    return d;
}

QList<int> AloneAllBlocks()
{
    QList<int> b;
    for (int a = 0; a < 1024; a += 16) b << a;
    return b;
}
}

// The session identifies the module, logs in and reads it on its own tick; a write sends every
// block and reads each back. Ended well, the program holds the module's bytes (a read) or the
// module what the program sent (a write); the host is told each step in order, and the data are
// shown only once they are whole. A doubled or late answer (to a block's request, or to its
// write) is never taken for the next block's.
TEST_P(CmxSessionAlone, ReadsAndWritesTheModuleAndTellsItsHostInOrder)
{
    const AloneCase c = GetParam();
    if (c.op == TAloneOp::Read) Arm(0x03, c.fault);
    Start();
    ASSERT_TRUE(WaitFor([&] { return TCmxSession::DataVersion == QLatin1String("4.09") && Idle(); }, 30000));
    // The read: identify, log-in, then blocks 0000 to 03F0, each asked once on a clean line.
    ASSERT_GE(module.Requests.size(), 2);
    EXPECT_EQ(module.Requests[0].Code, 0x00);
    EXPECT_EQ(module.Requests[1].Code, 0x01);
    EXPECT_EQ(AloneDistinct(Blocks(0, 0x03)), AloneAllBlocks());
    if (c.fault == TAloneFault::None) {
        EXPECT_EQ(Blocks(0, 0x03), AloneAllBlocks());
    }
    EXPECT_EQ(std::memcmp(PanelImage.data(), module.Image.data(), 1024), 0);
    EXPECT_EQ(std::memcmp(PanelImageRef.data(), module.Image.data(), 1024), 0);
    EXPECT_TRUE(session->LoggedIn);
    EXPECT_TRUE(DataReadDone);
    EXPECT_EQ(link.G1.Position, link.G1.Max);
    ASSERT_TRUE(PollsAfter(0));
    EXPECT_TRUE(InOrder(0, {"status none", "apply 4.09", "status logging in", "status logged in", "data: the module's",
                            "lamps"}))
        << calls.join('|').toStdString();
    EXPECT_EQ(calls.count(QStringLiteral("data: the module's")), 1);
    EXPECT_EQ(Said(0), 0) << calls.join('|').toStdString();
    if (c.op == TAloneOp::Read) {
        EXPECT_EQ(faulted, c.fault == TAloneFault::None ? 0 : 1);
        return;
    }

    // The write: a changed byte in blocks 0100 and 0350, every block sent in order and read back.
    Arm(0x04, c.fault);
    PanelImage[0x105] ^= 0x5A;
    PanelImage[0x35F] ^= 0xA5;
    const TPanelImage sent = PanelImage;
    const int from = int(module.Requests.size()), callsFrom = int(calls.size());
    session->StartWrite();
    ASSERT_TRUE(WaitFor([&] { return Idle() && calls.indexOf(QStringLiteral("data: the module's"), callsFrom) >= 0; }, 30000));
    EXPECT_EQ(link.G1.Position, link.G1.Max);
    EXPECT_EQ(std::memcmp(module.Image.data(), sent.data(), 1024), 0);
    EXPECT_EQ(std::memcmp(PanelImageRef.data(), sent.data(), 1024), 0);
    EXPECT_EQ(AloneDistinct(Blocks(from, 0x04)), AloneAllBlocks());
    EXPECT_EQ(AloneDistinct(Blocks(from, 0x03)), AloneAllBlocks());
    if (c.fault == TAloneFault::None) {
        EXPECT_EQ(Blocks(from, 0x04), AloneAllBlocks());
        EXPECT_EQ(Blocks(from, 0x03), AloneAllBlocks());
    }
    ASSERT_TRUE(PollsAfter(callsFrom));
    EXPECT_TRUE(InOrder(callsFrom, {"data: the module's", "lamps"})) << calls.join('|').toStdString();
    EXPECT_FALSE(calls.mid(callsFrom).contains(QStringLiteral("data: other than the module's")));
    EXPECT_EQ(Said(callsFrom), 0) << calls.join('|').toStdString();
    EXPECT_EQ(faulted, c.fault == TAloneFault::None ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Alone, CmxSessionAlone,
                         ::testing::Values(AloneCase{"Read", TAloneOp::Read, TAloneFault::None},
                                           AloneCase{"Write", TAloneOp::Write, TAloneFault::None},
                                           AloneCase{"ReadDoubled", TAloneOp::Read, TAloneFault::Twice},
                                           AloneCase{"ReadLate", TAloneOp::Read, TAloneFault::Late},
                                           AloneCase{"WriteDoubled", TAloneOp::Write, TAloneFault::Twice},
                                           AloneCase{"WriteLate", TAloneOp::Write, TAloneFault::Late}),
                         [](const ::testing::TestParamInfo<AloneCase> &i) { return std::string(i.param.name); });
