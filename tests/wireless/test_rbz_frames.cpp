// TRU-100 frames over the real link on a pseudo-terminal: every request with
// its trace line, every reply with what it stores, the faulty frames, and
// the poll cycle.
#include "tests/comm/LinkFixture.h"
#include <QApplication>
#include "core/MyTools.h"
#include "tests/devices/Tru100.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitZuruvurad.h"

namespace {
// Fixture that plays the controller by hand: Sent() captures what the program writes to the
// pseudo-terminal, Reply() makes a request outstanding and then feeds the bytes of its answer. A
// test that reads window or session state must call OpenWindow() first, because form stays null
// until then.
class RbzFrames : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        link.SetWriterPauses(1, 0);
        DeviceType = 225;
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, so it never outlives the link it was
        // opened over.
        delete form;
        LinkTest::TearDown();
    }
    // Opens the window as if a controller of the given version were already connected. Timer1 is
    // stopped so that no timed poll adds its own requests or trace lines; the poll tests step
    // PollNext() by hand instead.
    void OpenWindow(const QString &version = QStringLiteral("1.06"))
    {
        form = new TFormRbz();
        FormRbz = form;
        form->show();
        form->ControllerVersion = version;
        form->Timer1->SetEnabled(false);
        QApplication::processEvents();
    }
    // Sends a request and returns the bytes that reached the line.
    QByteArray Sent(const std::function<void()> &send)
    {
        pty.ClearReceived();
        send();
        // Both conditions are needed: bytes may arrive while the writer is still busy, and an idle
        // writer alone could mean that nothing has gone out yet. A request that writes nothing
        // returns an empty array after 2 s, which the comparison in the caller then reports.
        WaitFor([&] { return !pty.Received().isEmpty() && link.WriterIdle(); }, 2000);
        return pty.Received();
    }
    // The request the answer is for goes out first: an answer counts only after its request.
    // cmd -1: the request of the first frame of bytes (its code, and its block or group).
    void Reply(const QByteArray &bytes, int cmd = -1)
    {
        // Byte 3 is the command code, behind FF FF and the length. An explicit cmd is for input
        // whose first frame is deliberately wrong and so would pick the wrong request.
        const QByteArray head = cmd >= 0 ? TTru100::Frame(std::uint8_t(cmd), {}) : bytes;
        const std::uint8_t c = std::uint8_t(head[3]);
        // Answers with these codes carry their block or group number in byte 4, and the exchange
        // is given it to match against. With an explicit cmd the frame built here has no data, so
        // byte 4 would be its sum: pass cmd only for codes outside this list, such as 9.
        const bool echo = c == 0 || c == 1 || c == 2 || c == 5 || c == 0x0B;
        Sent([&] { RbzExchangeLink.Send(RbzExchange(c, echo ? head.mid(4, 1) : QByteArray())); });
        Feed(bytes);
        // A reply is taken once the line is quiet behind it: waited for, not a time.
        WaitFor([] { return !RbzExchangeLink.Awaiting() || SerialPort->Available() == 0; }, 5000);
        Pump(10);
    }
    TFormRbz *form = nullptr;
};
}  // namespace

TEST_F(RbzFrames, EveryRequestWithItsBytesAndTraceLine)
{
    // Block n covers bytes 8n to 8n+7, so this fills block 3, bytes 24 to 31, with 10..17 hex. In
    // the expected frame the length 0B counts code, block number, eight data bytes and sum
    // (1+1+8+1), and the sum is the low byte of everything before it, both FF included: A9.
    for (int i = 0; i < 8; ++i) PanelImage[8 * 3 + i] = std::uint8_t(0x10 + i);
    // The names follow the 81 blocks of the panel image, so byte 8 of the names is the first byte
    // of block 82 (52 hex).
    LcdImages[0][8] = 'N';
    struct Row { const char *name; std::function<void()> send; QByteArray bytes; const char *trace; };
    const Row rows[] = {
        {"ReadBlock5", [] { RbzReadBlock(5); }, QByteArray("\xFF\xFF\x03\x00\x05\x06", 6), "Rd : 05?"},
        {"WriteBlock3", [] { RbzWriteBlock(3); },
         QByteArray("\xFF\xFF\x0B\x01\x03\x10\x11\x12\x13\x14\x15\x16\x17\xA9", 14), "Wr : 03?"},
        {"WriteName82", [] { RbzWriteBlock(82); }, TTru100::Frame(1, QByteArray("\x52N\0\0\0\0\0\0\0", 9)), "Wr : 52?"},
        {"Status2", [] { RbzReadStatus(2); }, TTru100::Frame(2, QByteArray("\x02")), "RdStat : 02?"},
        {"Outputs", [] { RbzReadOutputs(); }, TTru100::Frame(3, {}), "RdOut ?"},
        {"TestModeToggle", [] { RbzSetTestMode(true); }, TTru100::Frame(4, QByteArray("\x01")), ""},
        {"Levels6", [] { RbzReadLevels(6); }, TTru100::Frame(5, QByteArray("\x06")), "SetPomiar : 06?"},
        {"NewDevice", [] { RbzRequestNewDevice(); }, TTru100::Frame(6, {}), ""},
        {"Inputs", [] { RbzReadInputs(); }, TTru100::Frame(7, {}), ""},
        {"Version", [] { RbzReadVersion(); }, QByteArray("\xFF\xFF\x02\x08\x08", 5), "RdVER ?"},
        {"Violations", [] { RbzReadViolations(); }, TTru100::Frame(9, {}), "RdNar ?"},
        {"TestCommand2", [] { RbzTestCommand(2); }, TTru100::Frame(0x0A, QByteArray("\x02")), ""},
        {"Counters5", [] { RbzReadCounters(5); }, TTru100::Frame(0x0B, QByteArray("\x05")), "RdCNT : 05?"},
        {"Synchronise", [] { RbzSynchronise(); }, TTru100::Frame(0x0C, {}), ""},
        {"Statistics", [] { RbzReadStatistics(); }, TTru100::Frame(0x0D, {}), "Ile cz.?"},
        {"LevelStream", [] { RbzStartLevelStream(); }, TTru100::Frame(0x0F, {}), "______________RBZStartDI___________"},
    };
    for (const Row &r : rows) {
        LogClear();
        EXPECT_EQ(Sent(r.send).toHex(' '), r.bytes.toHex(' ')) << r.name;
        // Drops empty lines and lines that begin with T, so that the first line left is the
        // request's own trace. An empty expected trace means that nothing may be left.
        const QStringList lines = LogLines().filter(QRegularExpression(QStringLiteral("^[^T]")));
        EXPECT_EQ(lines.isEmpty() ? QString() : lines.first(), QString::fromLatin1(r.trace)) << r.name;
    }
    // Left behind by the TestModeToggle row: sending the request only marks the change as pending,
    // and the acknowledgement clears it (see the next test).
    EXPECT_TRUE(RbzTestModePending);
    EXPECT_EQ(RbzTestModeWanted, 1);
}

TEST_F(RbzFrames, RepliesStoreWhatTheyCarry)
{
    // Position p has its 8-byte record at 256 + 8 * (p - 1), and a nonzero first byte marks it as
    // used.
    PanelImage[256] = 1;       // position 1 used
    PanelImage[256 + 8] = 0;   // position 2 free
    OpenWindow();
    Reply(TTru100::Frame(2, QByteArray("\x00\x11\x22\x33\x44\x55\x66\x77\x88", 9)));
    EXPECT_EQ(PanelImage[256 + 5], 0x11);
    // The status goes into the reference as well; otherwise the block would look edited by the
    // user and be written back.
    EXPECT_EQ(PanelImageRef[256 + 5], 0x11);
    EXPECT_EQ(PanelImage[264 + 5], 0);  // free positions keep their status byte
    // Group 1 stands for positions 9 to 16, so its first value lands at index 8 and in byte 6 of
    // the ninth record.
    Reply(TTru100::Frame(0x0B, QByteArray("\x01\x01\x02\x03\x04\x05\x06\x07\x08", 9)));
    EXPECT_EQ(RbzCounters[8], 1);
    EXPECT_EQ(PanelImage[256 + 8 * 8 + 6], 1);  // used or not
    // Group 5 fills levels 40 to 47, the last of its eight values going to 47. Group 6 below goes
    // on at 48 with just two values.
    Reply(TTru100::Frame(5, QByteArray("\x05\x01\x02\x03\x04\x05\x06\x07\x3C", 9)));
    EXPECT_EQ(RbzLevels[47], 0x3C);
    Reply(TTru100::Frame(5, QByteArray("\x06\x21\x22", 3)));
    EXPECT_EQ(RbzLevels[48], 0x21);
    EXPECT_EQ(RbzLevels[49], 0x22);
    // Six output bytes, then the expander tampers in the seventh.
    Reply(TTru100::Frame(3, QByteArray("\x01\x02\x03\x04\x05\x06\x3F", 7)));
    EXPECT_EQ(form->Session().Outputs[5], 6);
    EXPECT_EQ(RbzExpanderTampers, 0x3F);
    Reply(TTru100::Frame(7, QByteArray("\x0F\x00\x80", 3)));
    EXPECT_EQ(form->Session().Inputs[2], 0x80);
    Reply(TTru100::Frame(9, QByteArray("\x01\x00\x00\x00\x00\x80", 6)));
    EXPECT_EQ(form->Session().Violations[5], 0x80);
    // Set by hand, since no real command was issued; the three empty acknowledgements below must
    // each clear their own flag.
    RbzTestModePending = RbzTestCommandPending = form->Session().SyncPending = true;
    for (int cmd : {4, 0x0A, 0x0C}) Reply(TTru100::Frame(std::uint8_t(cmd), {}));
    EXPECT_FALSE(RbzTestModePending);
    EXPECT_FALSE(RbzTestCommandPending);
    EXPECT_FALSE(form->Session().SyncPending);
    Reply(TTru100::Frame(0x0D, QByteArray("\x00\x00\x00\x00\x00\x00\x0C", 7)));
    // The occupancy in the caption is checked with this byte at 2, hence the same reply a second
    // time; its last byte, 0C, is the 12 detectors shown.
    PanelImage[0] = 2;
    Reply(TTru100::Frame(0x0D, QByteArray("\x00\x00\x00\x00\x00\x00\x0C", 7)));
    EXPECT_EQ(form->Label3->Caption(), QStringLiteral(" Wszystkie czujki w zasięgu: 12 / Czujki zalogowane: 12 / Zajętośc: 2% "));
    EXPECT_EQ(form->Session().LinkTicks, 10);
}

TEST_F(RbzFrames, VersionReplyVoltageBusAndTestLamp)
{
    OpenWindow();
    struct Row { int voltage; const char *text; TColor color; };
    // One value inside the accepted range and one beyond each end: 11.1V shows lime, while 11.0V
    // and 13.9V show red.
    for (Row r : {Row{182, "11.1V", clLime}, Row{180, "11.0V", clRed}, Row{228, "13.9V", clRed}}) {
        // After the three version bytes come voltage, bus mode, bus address and the test-mode
        // flag. Address 45 hex has bit 6 set, so the mask must leave 05.
        Reply(TTru100::Frame(8, QByteArray("\x01\x00\x06", 3) + char(r.voltage) + char(3) + char(0x45) + char(1)));
        EXPECT_EQ(form->STV->Caption(), QString::fromLatin1(r.text)) << r.voltage;
        EXPECT_EQ(form->STV->Color(), r.color) << r.voltage;
    }
    EXPECT_EQ(form->Session().BusMode, 3);
    EXPECT_EQ(form->Session().BusAddress, 0x05);  // masked to bits 0-5 when shown
    EXPECT_FALSE(form->Image2->isHidden());
    EXPECT_EQ(form->CB_TYP->ItemIndex(), 3);
}

TEST_F(RbzFrames, FaultyFramesAreDroppedAndTheNextOneIsTaken)
{
    OpenWindow();
    // Its last data byte is 6, so Violations[5] == 6 proves below that this frame was taken whole.
    const QByteArray good = TTru100::Frame(9, QByteArray("\x01\x02\x03\x04\x05\x06", 6));
    // trace: the exchange's note of the dropped bytes ("": bytes that begin no frame of a reply).
    struct Row { const char *name; QByteArray bad; const char *trace; };
    QByteArray badSum = TTru100::Frame(7, QByteArray("\x01\x02\x03", 3));
    badSum[badSum.size() - 1] = char(badSum.back() + 1);
    // Ten data bytes give a length of 12 (code, data, sum) with a correct sum, so it is the length
    // that makes this frame unacceptable.
    QByteArray len12 = TTru100::Frame(9, QByteArray(10, '\x01'));
    // Block numbers run from 0 to 176, so 177 and 200 are just past and well past the end. In
    // HalfFrameBefore the seven bytes lack four of their eleven; filled up from the next frame
    // they would sum to 1B hex where a 09 stands, so the half cannot pass as whole.
    const Row rows[] = {
        {"BadSum", badSum + QByteArray("\x55", 1), ""},
        {"Len12", len12, ""},
        {"Block177", TTru100::Frame(0, QByteArray(1, char(177)) + QByteArray(8, '\0')) + QByteArray("\x55", 1), "an answer of another request dropped"},
        {"Ack177", TTru100::Frame(1, QByteArray(1, char(200))) + QByteArray("\x55", 1), "an answer of another request dropped"},
        {"ShortStatus", TTru100::Frame(2, QByteArray("\x00\x01\x02", 3)), "an answer of another request dropped"},
        {"NoiseBefore", QByteArray("\x13\x37\xFF\x00", 4), ""},
        // Right behind the faulty frame, with no byte between: the next frame keeps its start.
        {"BadSumRightBefore", badSum, ""},
        {"Block177RightBefore", TTru100::Frame(0, QByteArray(1, char(177)) + QByteArray(8, '\0')), "an answer of another request dropped"},
        {"HalfFrameBefore", good.left(7), "a damaged answer dropped"},
    };
    for (const Row &r : rows) {
        LogClear();
        // Cleared for each row, or the 6 stored by the row before would hide a lost frame.
        form->Session().Violations.fill(0);
        form->Session().LinkTicks = 3;
        // Code 9 is named because the bad bytes come first and would otherwise choose the request.
        Reply(r.bad + good, 9);
        EXPECT_EQ(form->Session().Violations[5], 6) << r.name;
        if (*r.trace) {
            EXPECT_EQ(LogLines().filter(QString::fromLatin1(r.trace)).size(), 1) << r.name;
        }
        // Nothing of the faulty bytes may stay in the port, where it would spoil the next row.
        EXPECT_EQ(link.Available(), 0) << r.name;
    }
    // A split reply waits for its rest.
    form->Session().Violations.fill(0);
    Reply(good.left(7));
    EXPECT_EQ(form->Session().Violations[5], 0);
    Feed(good.mid(7));
    EXPECT_TRUE(WaitFor([&] { return form->Session().Violations[5] == 6; }, 5000)) << int(form->Session().Violations[5]);
    // A bad sum does not keep the link alive.
    form->Session().LinkTicks = 4;
    Reply(badSum);
    // A good reply sets LinkTicks back to 10, so an unchanged 4 shows that the damaged one did not
    // count.
    EXPECT_EQ(form->Session().LinkTicks, 4);
}

TEST_F(RbzFrames, UnsupportedVersionsAndNewDeviceReportsAreIgnored)
{
    OpenWindow(QString());
    // Versions 1.00 and 1.07, one on either side of what is supported. The strings hold zero
    // bytes, so the length 3 is given explicitly below.
    for (const char *v : {"\x01\x00\x00", "\x01\x00\x07"}) {
        Reply(TTru100::Frame(8, QByteArray(v, 3) + QByteArray("\xC8\x00\x00\x00", 4)));
        EXPECT_TRUE(form->ControllerVersion.isEmpty());
        EXPECT_EQ(form->Label8->Color(), clRed);
    }
    // No value is checked: the report must simply be handled without the dialog that would show
    // it.
    Reply(TTru100::Frame(6, QByteArray("\x01\x02\x03", 3)));  // LEN 5, dialog closed
}

struct PollCase {
    const char *name;
    QList<int> positions;
    const char *version;
    QStringList expected;  // trace lines of successive calls ("" = a request without one)
};
// Lets GoogleTest name the case in its messages instead of dumping the bytes of the struct.
void PrintTo(const PollCase &c, std::ostream *os) { *os << c.name; }

class RbzPoll : public RbzFrames, public ::testing::WithParamInterface<PollCase> {};

TEST_P(RbzPoll, CallsFollowTheUsedGroups)
{
    const PollCase &c = GetParam();
    for (int p : c.positions) PanelImage[256 + 8 * (p - 1)] = 1;
    OpenWindow(QString::fromLatin1(c.version));
    QStringList got;
    for (int i = 0; i < c.expected.size(); ++i) {
        LogClear();
        // Each call is one step of the cycle. No answers are fed, so the order depends only on the
        // used positions and the version.
        form->Session().PollNext();
        got << (LogLines().isEmpty() ? QString() : LogLines().first());
    }
    EXPECT_EQ(got.join(" | "), c.expected.join(" | "));
}

// Expected trace with no position used: a round of six calls, repeated. Forty calls are six rounds
// and four more, so the read of block 14 (0E) cuts in right after a "RdVER ?". levels6 tells
// whether the sixth call asks for level group 6, as it does from version 1.03.
static QStringList NoDevicesCycle(bool levels6)
{
    QStringList one = {"RdNar ?", "RdOut ?", "", "RdVER ?", "Ile cz.?", levels6 ? "SetPomiar : 06?" : ""};
    QStringList l;
    while (l.size() < 40) l += one;
    l = l.mid(0, 40);
    l << "Rd : 0E?";  // the 41st call
    return l;
}

// A group is (position - 1) / 8: positions 9 and 16 share group 1, while 1 and 48 give groups 0
// and 5. Used groups are asked for status first, then levels, then counters, before the common
// requests; the last entry of both device cases shows the cycle starting over.
INSTANTIATE_TEST_SUITE_P(Table, RbzPoll, ::testing::Values(
    PollCase{"NoDevicesFrom103", {}, "1.03", NoDevicesCycle(true).mid(0, 41)},
    PollCase{"NoDevicesBefore103", {}, "1.02", NoDevicesCycle(false).mid(0, 41)},
    PollCase{"Group1Only", {9, 16}, "1.06",
             {"RdStat : 01?", "SetPomiar : 01?", "RdCNT : 01?", "RdNar ?", "RdOut ?", "", "RdVER ?", "Ile cz.?",
              "SetPomiar : 06?", "RdStat : 01?"}},
    PollCase{"Groups0And5", {1, 48}, "1.01",
             {"RdStat : 00?", "RdStat : 05?", "SetPomiar : 00?", "SetPomiar : 05?", "RdCNT : 00?", "RdCNT : 05?",
              "RdNar ?", "RdOut ?", "", "RdVER ?", "Ile cz.?", "", "RdStat : 00?"}}),
    [](const ::testing::TestParamInfo<PollCase> &i) { return std::string(i.param.name); });
