// The line-fault layer of the chaos tests, on its own: an echo stand-in over a
// pseudo-terminal, read and written through a raw descriptor of the slave side.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QSet>
#include <gtest/gtest.h>
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/LineChaos.h"
#include "tests/devices/Pty.h"

namespace {

// The test plays the program through a raw descriptor of the slave side, and the pty object plays
// the device. What the program reads gathers in got, which is compared with the bytes chaos says
// it put on the line.
class LineChaosTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Ok());
        // Without O_NONBLOCK the last read in ReadNow would block once the line is empty, and the
        // wait around it could neither go on nor time out. O_NOCTTY keeps the terminal from
        // becoming the test process's controlling one.
        fd = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        pty.OnData = [this](const QByteArray &b) {
            if (echo) pty.Write(b);
        };
    }
    void TearDown() override
    {
        pty.OnData = nullptr;
        // TearDown runs even when an assertion in SetUp failed, and then the descriptor may never
        // have been opened.
        if (fd >= 0) ::close(fd);
    }
    void Send(const QByteArray &b) { ASSERT_EQ(::write(fd, b.constData(), b.size()), b.size()); }
    void ReadNow()
    {
        char buf[4096];
        ssize_t n;
        // Drains what is there now and stops at 0 or -1. The first arrival is stamped only while
        // got is empty, the last one on every chunk.
        while ((n = ::read(fd, buf, sizeof buf)) > 0) {
            if (got.isEmpty() && n > 0) firstMs = clock.elapsed();
            got.append(buf, n);
            lastMs = clock.elapsed();
        }
    }
    // Reads until `size` bytes came.
    bool ReadUntil(qsizetype size)
    {
        // The size is a total over all of got, not a number of new bytes: after three bytes were
        // read, waiting for one more means asking for 4.
        return WaitFor([&] {
            ReadNow();
            return got.size() >= size;
        }, StateWaitMs);
    }
    // Reads until the stand-in's line is idle and everything on it came.
    bool ReadAll()
    {
        return WaitFor([&] {
            ReadNow();
            // An idle line alone is not enough, because its last bytes may still be waiting in the
            // terminal to be read.
            return chaos.Idle() && got.size() >= chaos.LineBytes().size();
        }, StateWaitMs);
    }

    TPty pty;
    // Declared after pty because it is built on it: members are destroyed in reverse order, so
    // chaos goes first.
    TLineChaos chaos {pty};
    int fd = -1;
    bool echo = true;
    QByteArray got;
    QElapsedTimer clock;
    qint64 firstMs = -1, lastMs = -1;
};

TEST_F(LineChaosTest, WithoutFaultsOrFilterTheLineIsAsItWas)
{
    // Eleven bytes, among them a zero, 0xFF and 0x10, to show that binary data passes unchanged.
    // The zero is added as an array of its own because a string literal would end at it.
    const QByteArray req = QByteArray("$A,1,2\r\n") + QByteArray(1, '\0') + "\xff\x10";
    // Detached: the pty as it always was.
    chaos.Attach(false);
    EXPECT_EQ(pty.Filter(), nullptr);
    Send(req);
    ASSERT_TRUE(ReadUntil(req.size()));
    EXPECT_EQ(got, req);
    EXPECT_TRUE(chaos.LineBytes().isEmpty());
    // Attached, a round with no faults: the same bytes, both ways in the journal.
    chaos.Attach(true);
    chaos.Begin(1, {});
    got.clear();
    Send(req);
    ASSERT_TRUE(ReadUntil(req.size()));
    EXPECT_EQ(got, req);
    EXPECT_EQ(chaos.DeviceGot(), req);
    EXPECT_EQ(chaos.LineBytes(), req);
    EXPECT_TRUE(chaos.Faults().isEmpty());
    // Received runs on across Begin, so it holds the request of the detached pass and that of the
    // attached one.
    EXPECT_EQ(pty.Received(), QByteArray(req + req));
    const QString j = chaos.Journal();
    for (const char *what : {"prog  @0:", "got   @0:", "dev   reply 0:", "line  @0:"}) EXPECT_TRUE(j.contains(what)) << what;
}

struct TArmedRow {
    const char *name;
    TChaosFault fault;
    QByteArray expected; // of "ABCDEFGH" then "Z"
    int notBeforeMs;     // the last byte came no sooner
};

class LineChaosArmed : public LineChaosTest, public testing::WithParamInterface<TArmedRow> {};

TEST_P(LineChaosArmed, TheFaultDoesWhatItSays)
{
    const TArmedRow &row = GetParam();
    bool ended = false;
    chaos.OnLineEnd = [&] { ended = true; };
    chaos.Begin(5, {});
    // The fault is tied to reply 0. The Z written as reply 1 shows that the line works normally
    // afterwards, or stays dead after a line end.
    chaos.Arm(0, row.fault);
    // The test writes the device's replies itself, so no echo may mix in.
    echo = false;
    clock.start();
    pty.Write("ABCDEFGH");
    pty.Write("Z");
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(got, row.expected);
    // Only a lower bound is checked, since a busy machine can make the bytes later but never
    // earlier than the fault's delay.
    EXPECT_GE(lastMs, row.notBeforeMs);
    ASSERT_EQ(chaos.Faults().size(), 1);
    EXPECT_TRUE(chaos.Faults()[0].startsWith(QStringLiteral("FAULT ") + FaultName(row.fault.kind))) << chaos.Faults()[0].toStdString();
    EXPECT_EQ(chaos.LineBytes(), got);
    EXPECT_EQ(ended, row.fault.kind == TChaosKind::LineEnd);
    EXPECT_EQ(chaos.LineDown(), row.fault.kind == TChaosKind::LineEnd);
    // The journal marks the fault's line.
    EXPECT_TRUE(chaos.JournalAroundFirstFault(2).contains(QStringLiteral("=> ")));
    EXPECT_TRUE(chaos.JournalAroundFirstFault(0).contains(QStringLiteral("FAULT")));
}

// The number after the kind is the byte position in ABCDEFGH: a cut at 3 leaves ABC, and a loss at
// 2 takes out C. The flip at 1 turns B into b, as 0x42 ^ 0x20 is 0x62. The Z still follows a late
// or repeated reply, so the order is kept even when the first reply is delayed by 300 ms.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LineChaosArmed,
    testing::Values(TArmedRow {"cut", {TChaosKind::Cut, 3}, "ABCZ", 0},
                    TArmedRow {"cut_at_0", {TChaosKind::Cut, 0}, "Z", 0},
                    TArmedRow {"lose", {TChaosKind::Lose, 2}, "ABDEFGHZ", 0},
                    TArmedRow {"flip", {TChaosKind::Flip, 1, 0, 0x20}, "AbCDEFGHZ", 0},
                    TArmedRow {"insert", {TChaosKind::Insert, 4, 0, 0, "\r"}, "ABCD\rEFGHZ", 0},
                    TArmedRow {"insert_at_end", {TChaosKind::Insert, 8, 0, 0, "OK\r\n"}, "ABCDEFGHOK\r\nZ", 0},
                    TArmedRow {"twice", {TChaosKind::Twice, 0, 0}, "ABCDEFGHABCDEFGHZ", 0},
                    TArmedRow {"twice_later", {TChaosKind::Twice, 0, 250}, "ABCDEFGHABCDEFGHZ", 250},
                    TArmedRow {"late", {TChaosKind::Late, 0, 300}, "ABCDEFGHZ", 300},
                    TArmedRow {"silence", {TChaosKind::Silence}, "Z", 0},
                    TArmedRow {"line_end", {TChaosKind::LineEnd, 2}, "AB\r\nNO CARRIER\r\n", 0}),
    [](const testing::TestParamInfo<TArmedRow> &i) { return std::string(i.param.name); });

TEST_F(LineChaosTest, ArmedFaultsOnTheProgramsBytes)
{
    chaos.Begin(9, {});
    // Request faults go by the position of the byte in all the program sent since Begin. In abcd,
    // byte 1 is lost and byte 3 changes from d to e (0x64 ^ 0x01 = 0x65), which leaves ace. Byte 5
    // falls into the second chunk, and that chunk is dropped whole.
    chaos.ArmRequest({TChaosKind::ReqLose, 1});
    chaos.ArmRequest({TChaosKind::ReqFlip, 3, 0, 0x01});
    chaos.ArmRequest({TChaosKind::ReqDrop, 5});
    Send("abcd");
    ASSERT_TRUE(ReadUntil(3));
    EXPECT_EQ(got, "ace");
    Send("wxyz"); // bytes 4..7: the chunk is lost
    // The q has to wait until wxyz has been taken in. Read together they would be one chunk, and q
    // would be lost with it.
    ASSERT_TRUE(WaitFor([&] { return pty.Received().size() == 8; }, StateWaitMs));
    Send("q");
    ASSERT_TRUE(ReadUntil(4));
    EXPECT_EQ(got, "aceq");
    EXPECT_EQ(chaos.DeviceGot(), "aceq");
    EXPECT_EQ(pty.Received(), "abcdwxyzq"); // what the program sent
    EXPECT_EQ(chaos.Faults().size(), 3);
}

TEST_F(LineChaosTest, TheLinesEndDropsTheRestUntilItIsBack)
{
    chaos.SetLineEndText("\r\nNO CARRIER\r\n");
    chaos.Begin(3, {});
    Send("a");
    ASSERT_TRUE(ReadUntil(1));
    chaos.InjectLineEnd();
    Send("b"); // neither reaches the device nor comes back
    pty.Write("c");
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(got, "a\r\nNO CARRIER\r\n");
    // Makes sure that b arrived while the line was down. If the line came back sooner, b could
    // still reach the device and be echoed.
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == "ab"; }, StateWaitMs));
    EXPECT_EQ(chaos.DeviceGot(), "a");
    chaos.LineBack();
    Send("d");
    ASSERT_TRUE(ReadUntil(got.size() + 1));
    EXPECT_TRUE(got.endsWith('d'));
}

// The replies of a round, written as a stand-in would, and what went on the line.
struct TRun {
    QStringList faults;
    QByteArray line;
};

TEST_F(LineChaosTest, TheSameSeedGivesTheSameFaults)
{
    echo = false;
    chaos.SetSpecials({"#", "\x02"});
    TChaosRates rates;
    rates.cut = rates.lose = rates.flip = rates.insert = rates.twice = rates.late = rates.silence = 0.2;
    rates.lateMaxMs = 40;
    rates.twiceGapMaxMs = 20;
    auto run = [&](uint64_t seed) {
        // Each run starts a new round from its seed, and got is cleared so that it matches the
        // bytes of that round alone.
        chaos.Begin(seed, rates);
        got.clear();
        for (int i = 0; i < 40; ++i) {
            pty.Write(QByteArray("#R") + QByteArray::number(i * 7919) + ",OK\r\n");
            // Waiting out each reply keeps the runs alike, whatever the machine's speed. EXPECT is
            // used because ASSERT cannot stand in a function that returns a value.
            EXPECT_TRUE(ReadAll());
        }
        EXPECT_EQ(got, chaos.LineBytes());
        return TRun {chaos.Faults(), chaos.LineBytes()};
    };
    const TRun a = run(77), b = run(77), c = run(78);
    EXPECT_FALSE(a.faults.isEmpty());
    // The fault texts are compared whole, so they must not contain anything that differs between
    // runs, such as a clock time.
    EXPECT_EQ(a.faults, b.faults);
    EXPECT_EQ(a.line, b.line);
    EXPECT_NE(a.faults, c.faults);
    // Every kind the rates name was drawn in the round.
    for (const char *kind : {"cut", "lose", "flip", "insert", "twice", "late", "silence"})
        EXPECT_TRUE(a.faults.join('\n').contains(QStringLiteral("FAULT %1 ").arg(kind))) << kind;
}

TEST_F(LineChaosTest, DelayedRepliesKeepTheirOrder)
{
    echo = false;
    TChaosRates rates;
    rates.late = 0.6;
    rates.lateMaxMs = 200;
    chaos.Begin(11, rates);
    QByteArray all;
    for (int i = 0; i < 20; ++i) {
        const QByteArray r = "<" + QByteArray::number(i) + ">";
        all += r;
        pty.Write(r); // back to back, no wait
    }
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(got, all);
    // Keeps the order check from passing merely because hardly any reply was delayed. At a rate of
    // 0.6, about 12 of 20 would be expected.
    EXPECT_GE(chaos.Faults().filter(QStringLiteral("FAULT late")).size(), 5);
}

TEST_F(LineChaosTest, NoiseComesWhileTheLineIsIdle)
{
    echo = false;
    chaos.SetSpecials({"#"});
    TChaosRates rates;
    rates.noisePerSec = 200;
    chaos.Begin(21, rates);
    ASSERT_TRUE(WaitFor([&] {
        ReadNow();
        return chaos.Faults().size() >= 5;
    }, StateWaitMs));
    // The comparison below needs a line that no longer grows, or new noise could arrive between
    // reading and comparing.
    chaos.Quiet();
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(got, chaos.LineBytes());
    EXPECT_FALSE(got.isEmpty());
    for (const QString &f : chaos.Faults()) EXPECT_TRUE(f.startsWith(QLatin1String("FAULT noise"))) << f.toStdString();
}

TEST_F(LineChaosTest, TheJournalAroundAByteAndAFailedRoundsReport)
{
    echo = false;
    TChaosRound round(chaos, 42, {});
    // Reply 1 is "second", and its byte 2 is c: 0x63 ^ 0x40 = 0x23, which is #. After the five
    // bytes of "first" this is byte 7 of the line, the number used below.
    chaos.Arm(1, {TChaosKind::Flip, 2, 0, 0x40});
    pty.Write("first");
    pty.Write("second");
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(got, "firstse#ond");
    EXPECT_EQ(chaos.FirstFaultByte(), 7);
    EXPECT_GE(chaos.FirstFaultUs(), 0);
    const QString around = chaos.JournalAroundByte(7, 0);
    // With no lines of context, the result starts with the marked entry itself. That entry begins
    // at byte 5 and contains byte 7.
    EXPECT_TRUE(around.startsWith(QStringLiteral("=> "))) << around.toStdString();
    EXPECT_TRUE(around.contains(QStringLiteral("line  @5:"))) << around.toStdString();
    round.SetFirstWrong(7);
    const std::string report = round.Report();
    for (const char *what : {"T10_CHAOS_SEED=42", "FAULT flip reply 1 byte 2: 63 ^ 40 = 23", "first wrong byte", "=> "})
        EXPECT_NE(report.find(what), std::string::npos) << what << "\n" << report;
}

TEST(ChaosRounds, SeedsFromTheEnvironment)
{
    const std::vector<uint64_t> defaults {1, 2, 3};
    ::unsetenv("T10_CHAOS_SEED");
    ::unsetenv("T10_CHAOS_ROUNDS");
    EXPECT_EQ(ChaosSeeds(defaults), defaults);
    ::setenv("T10_CHAOS_ROUNDS", "4", 1);
    ::setenv("T10_CHAOS_BASE", "99", 1);
    const std::vector<uint64_t> soak = ChaosSeeds(defaults);
    EXPECT_EQ(soak.size(), 4u);
    // With the same base and count the seeds come out the same, so a long run can be repeated.
    EXPECT_EQ(soak, ChaosSeeds(defaults));
    EXPECT_NE(soak[0], soak[1]);
    ::setenv("T10_CHAOS_SEED", "12345", 1); // a replay wins over a soak
    // The round count and the base are still set here, which is what shows that a single given
    // seed takes precedence.
    EXPECT_EQ(ChaosSeeds(defaults), std::vector<uint64_t> {12345});
    ::unsetenv("T10_CHAOS_SEED");
    ::unsetenv("T10_CHAOS_ROUNDS");
    ::unsetenv("T10_CHAOS_BASE");
}

TEST(ChaosRounds, ARoundPicksOneToThreeOfItsKinds)
{
    const QList<TChaosKind> kinds {TChaosKind::Cut, TChaosKind::Late, TChaosKind::Noise, TChaosKind::ReqLose};
    QSet<QString> seen;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        const TChaosRates r = TChaosRates::Pick(seed, kinds, 0.3, 1000);
        EXPECT_EQ(r.Text(), TChaosRates::Pick(seed, kinds, 0.3, 1000).Text());
        // Each comparison counts as 0 or 1, so n is the number of given kinds that got a rate
        // above zero.
        const int n = (r.cut > 0) + (r.late > 0) + (r.noisePerSec > 0) + (r.reqLose > 0);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
        // The eight kinds that were not offered must stay at zero.
        EXPECT_EQ(r.lose + r.flip + r.insert + r.twice + r.silence + r.lineEnd + r.reqFlip + r.reqDrop, 0.0);
        EXPECT_LE(r.cut, 0.3);
        EXPECT_LE(r.lateMaxMs, 1000);
        seen.insert(r.Text());
    }
    // A choice that ignored the seed would pass the checks above, so the 50 seeds must also give
    // more than 20 different rate sets.
    EXPECT_GT(seen.size(), 20);
}

} // namespace
