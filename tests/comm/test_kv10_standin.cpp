// The KV-10 stand-in speaks the panel's RS-232 frames: raw exchanges through
// the real link, checked against the frame layouts, not against the stand-in.
#include "tests/comm/LinkFixture.h"
#include "tests/devices/Kv10Panel.h"

namespace {
QByteArray Cmd(const QByteArray &text)
{
    return QByteArray("\x01") + text + QByteArray("\r");
}

// Folds all bytes with XOR. A block followed by its own check byte folds to 0, because x ^ x is 0,
// so the tests run it over 257 bytes and compare with 0. An empty array gives 0 as well, so the
// size has to be checked separately.
std::uint8_t XorOf(const QByteArray &b)
{
    std::uint8_t x = 0;
    for (char c : b) x ^= static_cast<std::uint8_t>(c);
    return x;
}
}

class Kv10StandIn : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        link.SetWriterPauses(5, 0);
        for (int i = 0; i < 1024; ++i) {
            // The image rises by 7 and wraps at 8 bits (i = 36 gives 255, i = 37 gives 6), while
            // the events fall from 255 to 0 in each block. The differing patterns show up a reply
            // taken from the wrong store.
            panel.Image[i] = static_cast<std::uint8_t>(i * 7 + 3);
            panel.Events[i] = static_cast<std::uint8_t>(255 - i % 256);
        }
        const char ver[] = "VER.06";
        // Copies six characters without the terminating zero over the start of the image, so block
        // 0 begins with VER.06. The OtherVersion case relies on this place when it looks for
        // VER.05.
        std::copy(ver, ver + 6, panel.Image.begin());
        CommState = odczyt_;
        TLinkRouteHandler h;
        // The handler takes nothing out of the ring. It notes how many bytes stand there at each
        // call, which lets the Split case see that a reply came in parts.
        h.Run = [this](const QByteArray &) { seen << link.Available(); };
        link.SetRoute(TLinkRoute::RsRead, h);
        link.SetRoute(TLinkRoute::RsWrite, h);
    }
    // Sends a command and waits until n bytes stand in the ring.
    bool Exchange(const QByteArray &frame, int n, int timeoutMs = 2000)
    {
        // Leftovers of an earlier reply would count towards n and end the wait before the new
        // reply came.
        link.DropAll();
        seen.clear();
        link.Send(frame);
        // n is only a lower bound, and false means the time ran out. Callers pump a little longer
        // afterwards, so that surplus bytes show up in their size checks.
        return WaitFor([&] { return link.Available() >= n; }, timeoutMs);
    }
    QByteArray Block(int n) const
    {
        // Blocks 0 to 3 lie in the image and 4 to 7 in the events: n = 5 is the event bytes from
        // 256 on. The returned array is a copy, so it can serve as a snapshot while the panel's
        // memory changes.
        const std::uint8_t *src = n < 4 ? panel.Image.data() + n * 256 : panel.Events.data() + (n - 4) * 256;
        return QByteArray(reinterpret_cast<const char *>(src), 256);
    }

    TKv10Panel panel{pty};
    QList<int> seen;
};

TEST_F(Kv10StandIn, AnswersEveryBlockReadWithAChecked266ByteBlock)
{
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Exchange(Cmd(QByteArray("RD.PCF") + char('0' + n)), 266));
        Pump(30);
        const QByteArray r = Unread();
        ASSERT_EQ(r.size(), 266);
        EXPECT_EQ(r.left(7), QByteArray("\x01OK.PCF"));
        EXPECT_EQ(r[7], char('0' + n));
        // Nine bytes of header come first, with the block digit at index 7. The data fills 9 to
        // 264 and the check byte is at 265, which makes 266.
        EXPECT_EQ(r.mid(9, 256), Block(n));
        EXPECT_EQ(XorOf(r.mid(9, 257)), 0);  // the check byte is the XOR of the data
    }
    EXPECT_EQ(panel.Commands.size(), 8);
    EXPECT_EQ(panel.Commands.first(), QString("RD.PCF0"));
}

struct FaultCase {
    const char *name;
    std::function<void(TKv10Panel &)> arm;
    int expectBytes;        // what the reply to RD.PCF0 holds (0: none)
    std::function<void(const QByteArray &, const QList<int> &)> check;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class Kv10Faults : public Kv10StandIn, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Kv10Faults, ReplyToRdPcf0)
{
    const FaultCase &c = GetParam();
    c.arm(panel);
    // A silent case still waits for one byte, because a wait for 0 bytes would succeed at once. It
    // gets only 300 ms, since that time is always spent in full.
    const bool got = Exchange(Cmd("RD.PCF0"), std::max(c.expectBytes, 1), c.expectBytes ? 2000 : 300);
    Pump(100);
    EXPECT_EQ(got, c.expectBytes > 0);
    const QByteArray r = Unread();
    EXPECT_EQ(r.size(), c.expectBytes);
    c.check(r, seen);
    // The fault is spent (silence lifted): the next read is answered normally.
    panel.Silent = false;
    ASSERT_TRUE(Exchange(Cmd("RD.PCF0"), 266));
    Pump(30);
    EXPECT_EQ(XorOf(Unread().mid(9, 257)), 0);
    EXPECT_EQ(Unread()[7], '0');
}

INSTANTIATE_TEST_SUITE_P(Table, Kv10Faults, ::testing::Values(
    FaultCase{"Ng", [](TKv10Panel &p) { p.NgCount = 1; }, 9,
              [](const QByteArray &r, const QList<int> &) { EXPECT_EQ(r.left(4), QByteArray("\x01NG.")); }},
    FaultCase{"NgBeforeTheBlock", [](TKv10Panel &p) { p.NgBeforeReplyCount = 1; }, 9 + 266,
              [](const QByteArray &r, const QList<int> &) {
                  EXPECT_EQ(r.left(4), QByteArray("\x01NG."));
                  EXPECT_EQ(r.mid(9, 8), QByteArray("\x01OK.PCF0"));
                  // The refusal takes 9 bytes, so the block's header starts at 9, its data at 18
                  // and its check byte is at 274.
                  EXPECT_EQ(XorOf(r.mid(18, 257)), 0);
              }},
    FaultCase{"BadCheck", [](TKv10Panel &p) { p.CorruptCount = 1; }, 266,
              [](const QByteArray &r, const QList<int> &) { EXPECT_NE(XorOf(r.mid(9, 257)), 0); }},
    FaultCase{"OtherDigit", [](TKv10Panel &p) { p.OtherDigitCount = 1; }, 266,
              [](const QByteArray &r, const QList<int> &) { EXPECT_EQ(r[7], '1'); EXPECT_EQ(XorOf(r.mid(9, 257)), 0); }},
    FaultCase{"OtherVersion", [](TKv10Panel &p) { p.ReportedType = 5; }, 266,
              [](const QByteArray &r, const QList<int> &) {
                  EXPECT_EQ(r.mid(9, 6), QByteArray("VER.05"));
                  EXPECT_EQ(XorOf(r.mid(9, 257)), 0);
              }},
    FaultCase{"Split", [](TKv10Panel &p) { p.SplitParts = 3; p.SplitDelayMs = 40; }, 266,
              [](const QByteArray &r, const QList<int> &seen) {
                  EXPECT_EQ(XorOf(r.mid(9, 257)), 0);
                  ASSERT_GE(seen.size(), 3);  // three arrivals, the first one short
                  EXPECT_LT(seen.first(), 266);
              }},
    FaultCase{"Silent", [](TKv10Panel &p) { p.Silent = true; }, 0,
              [](const QByteArray &, const QList<int> &) {}}),
    [](const ::testing::TestParamInfo<FaultCase> &i) { return std::string(i.param.name); });

TEST_F(Kv10StandIn, SilentPanelStartsAnsweringWhenToldTo)
{
    panel.Silent = true;
    EXPECT_FALSE(Exchange(Cmd("RD.PCF2"), 1, 300));
    panel.Silent = false;
    ASSERT_TRUE(Exchange(Cmd("RD.PCF2"), 266));
    // The unanswered command is listed too: silence holds back the reply, not the record of what
    // was received.
    EXPECT_EQ(panel.Commands, (QStringList{"RD.PCF2", "RD.PCF2"}));
}

TEST_F(Kv10StandIn, TakesAWriteBlockByBlockAndTheEndCommand)
{
    CommState = zapis_;
    QByteArray data(256, '\0');
    // XOR with a constant gives each byte value once, so the data holds 0x01 and 0x0D. They must
    // be stored as data and not be taken for the ends of a command.
    for (int i = 0; i < 256; ++i) data[i] = char(i ^ 0x5A);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Exchange(Cmd(QByteArray("WR.PCF") + char('0' + n)), 9));
        Pump(30);
        EXPECT_EQ(Unread(), QByteArray("\x01OK.PCF") + char('0' + n) + '\r');
        // Makes the four blocks differ in their first byte, so a block stored in the wrong place
        // is noticed. The check byte has to be computed after this change.
        data[0] = char(n);
        ASSERT_TRUE(Exchange(data + char(XorOf(data)), 9));
        Pump(30);
        EXPECT_EQ(Unread().left(8), QByteArray("\x01OK.PCF") + char('0' + n));
        EXPECT_EQ(Block(n), data);
    }
    EXPECT_EQ(panel.BlocksStored, 4);
    ASSERT_TRUE(Exchange(Cmd("WM.RSTX"), 9));
    Pump(30);
    EXPECT_EQ(Unread().left(7), QByteArray("\x01OK.PCF"));
    EXPECT_EQ(Unread().size(), 9);

    // A data block with a bad check byte is refused and not stored.
    const QByteArray before = Block(1);
    ASSERT_TRUE(Exchange(Cmd("WR.PCF1"), 9));
    // An even number of equal bytes folds to 0, so the right check byte would be 0 and 1 is a
    // wrong one.
    ASSERT_TRUE(Exchange(QByteArray(256, 'q') + char(1), 4));
    Pump(30);
    EXPECT_EQ(Unread().left(4), QByteArray("\x01NG."));
    EXPECT_EQ(Block(1), before);
    EXPECT_EQ(panel.BadBlocks, 1);
    // Block digits outside the command set are refused.
    for (const char *bad : {"RD.PCF8", "WR.PCF4", "XX.ABCD"}) {
        ASSERT_TRUE(Exchange(Cmd(bad), 4)) << bad;
        Pump(20);
        EXPECT_EQ(Unread().left(4), QByteArray("\x01NG.")) << bad;
    }
}
