// The serial link end to end over a pseudo-terminal: the writer's pause and
// replace rule, the receive ring, the routing, re-entrancy and a lost port.
#include <algorithm>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include "comm/LinkNames.h"
#include "core/Teksty.h"
#include "platform/T10Settings.h"
#include "platform/PreciseTimer.h"
#include "platform/TApplication.h"
#include "tests/common/Benchmark.h"
#include "tests/comm/LinkFixture.h"

TEST_F(LinkTest, OpenOnPseudoTerminalSetsFlagAndLogsWhatCannotBeSet)
{
    EXPECT_TRUE(link.Comm().Opened());
    EXPECT_EQ(rs.Open, 1);
    EXPECT_EQ(link.Comm().BaudRate(), cbr4800);
    EXPECT_EQ(link.Comm().Parity(), paEven);
    EXPECT_TRUE(link.Comm().CTS());  // lines that cannot be read count as CTS on
    EXPECT_TRUE(link.Cts);
    link.Cts = false;
    link.RefreshCts();
    EXPECT_TRUE(link.Cts);
    // Parity, DTR, RTS and the modem lines of a pseudo-terminal: logged, never fatal.
    for (const char *what : {"DTR not set", "RTS not set", "modem lines cannot be read", "parity 2 not set"})
        EXPECT_EQ(LogLines().filter(what).size(), 1) << what;
    // Opening the same record again keeps the port and empties the ring.
    EXPECT_TRUE(link.OpenComm(rs));
    // Another device while one is open is refused and leaves the open one alone.
    TPortRecord other;
    other.SetName("Com5");
    other.Parity = 0;
    EXPECT_FALSE(link.OpenComm(other));
    EXPECT_EQ(other.Open, 0);
    EXPECT_EQ(link.Comm().Parity(), paEven);
    link.Close();
    EXPECT_FALSE(link.Comm().Opened());
    link.Close();  // closing a closed port does nothing
}

TEST(LinkPorts, PortNamesMapToDevicesAndTheSettingOverrides)
{
    TRegistry("Software\\Velmo\\Tovra10\\Ports").Remove(QString());  // no pty of another test
    const struct { const char *name; const char *path; } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"Com2", "/dev/ttyS1"}, {"USB0", "/dev/ttyUSB0"},
        {"ACM1", "/dev/ttyACM1"}, {"\\\\.\\COM3", "/dev/ttyS2"}, {"COM0", ""}, {"LPT1", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(TComm64::DevicePath(c.name), QString(c.path)) << c.name;
    TRegistry("Software\\Velmo\\Tovra10\\Ports").Write("COM3", "/dev/pts/99");
    EXPECT_EQ(TComm64::DevicePath("Com3"), QString("/dev/pts/99"));
    TComm64 c;
    c.DeviceName = "COM3";
    EXPECT_FALSE(c.Open());
    EXPECT_FALSE(c.Opened());
}

TEST_F(LinkTest, WriterPausesThenWritesAndANewSendReplacesThePendingFrame)
{
    link.SetWriterPauses(80, 200);
    // Two sends before the writer wakes: only the second goes out, after the pause.
    const qint64 t0 = clock.elapsed();
    link.Send(QByteArray("AAAA"));
    link.Send(QByteArray("BB"));
    ASSERT_TRUE(WaitFor([&] { return !pty.Received().isEmpty(); }));
    EXPECT_GE(clock.elapsed() - t0, 75);
    ASSERT_TRUE(WaitFor([&] { return link.WriterIdle() && timeoutStarts >= 1 && pty.Received().size() >= 2; }));
    EXPECT_EQ(pty.Received(), QByteArray("BB"));
    ASSERT_EQ(timeoutStarts, 1);
    EXPECT_GE(startedAt[0] - t0, 75);  // the response timer starts after the write

    // Sends during the pause: the frame taken goes out, the last of the others follows.
    pty.ClearReceived();
    link.Send(QByteArray("C"));
    ASSERT_TRUE(WaitFor([&] { return !link.WriterIdle() && clock.elapsed() > 0; }));
    Pump(10);
    link.Send(QByteArray("D"));
    link.Send(QByteArray("E"));
    ASSERT_TRUE(WaitFor([&] { return pty.Received().size() >= 2 && link.WriterIdle() && timeoutStarts >= 3; }));
    EXPECT_EQ(pty.Received(), QByteArray("CE"));
    EXPECT_EQ(timeoutStarts, 3);

    // A frame sent while the port is closed is dropped, and the response timer still starts.
    pty.ClearReceived();
    link.Close();
    link.Send(QByteArray("X"));
    ASSERT_TRUE(WaitFor([&] { return link.WriterIdle() && timeoutStarts >= 4; }));
    EXPECT_EQ(timeoutStarts, 4);
    ASSERT_TRUE(link.OpenComm(rs));
    Pump(200);
    EXPECT_TRUE(pty.Received().isEmpty());
    EXPECT_THROW(link.Send(nullptr, 0), ERangeError);
    EXPECT_THROW(link.Send(QByteArray(32768, 'x')), ERangeError);
}

// A quiet send's pause is the quiet time on the line: counted from the last byte received, or from
// the end of our own last write, never from the send itself.
TEST_F(LinkTest, QuietSendCountsThePauseFromTheLastByteOnTheLine)
{
    link.SetWriterPauses(600, 0);
    const int head = link.Head();
    const qint64 sentRx = clock.elapsed();  // no later than the link's last byte, under any load
    pty.Write(QByteArray("\x05"));
    ASSERT_TRUE(WaitFor([&] { return link.Head() != head; }));
    const qint64 rx = clock.elapsed();  // no sooner than it
    ASSERT_TRUE(WaitFor([&] { return clock.elapsed() - rx >= 400; }));
    const qint64 t0 = clock.elapsed();
    link.SendAfterQuiet(QByteArray("Q"));
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == "Q"; }));
    const qint64 written = clock.elapsed();
    EXPECT_GE(written - sentRx, 595);  // the whole pause after the last byte received
    // Of which the line had been quiet for t0 - rx already: the writer waited only the rest
    // (a late wake only shortens it; counted from the send it would be the whole 600 ms).
    EXPECT_EQ(link.LastPauseMs(), 600);
    // (20 ms for the clocks' whole milliseconds and the byte's own time on the line)
    EXPECT_LE(link.LastPauseLeftNs(), (600 - (t0 - rx) + 20) * 1'000'000);
    if (BenchmarkWanted()) { EXPECT_LT(written - t0, 500); }

    // Right after our own write the whole pause runs again; a plain send always waits it.
    pty.ClearReceived();
    qint64 t1 = -1;
    const auto c = QObject::connect(&link, &TSerialPort::Written, [&](const QByteArray &b) {
        if (b != "S" || t1 >= 0) return;
        t1 = clock.elapsed();
        link.SendAfterQuiet(QByteArray("T"));
    });
    link.Send(QByteArray("S"));
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == "ST"; }, 5000));
    QObject::disconnect(c);
    EXPECT_GE(clock.elapsed() - t1, 595);
    pty.ClearReceived();
    const qint64 t2 = clock.elapsed();
    link.Send(QByteArray("U"));
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == "U"; }));
    EXPECT_GE(clock.elapsed() - t2, 595);
}

// The writer pause of a plain send counts from the send, however long the code that sent
// runs on; a send made while an answer is handled counts it from the answer's last byte.
TEST_F(LinkTest, ThePauseCountsFromTheSendOrFromTheAnswerItFollows)
{
    link.SetWriterPauses(400, 0);
    CommState = odczyt_;
    const struct { const char *name; bool answer; } cases[] = {{"AfterAnAnswer", true}, {"FromATimer", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pty.ClearReceived();
        qint64 t0 = -1;
        // The handler takes 250 ms: the answer's handler before it sends, the timer's after it.
        const auto slow = [&] {
            t0 = clock.elapsed();
            if (c.answer) QThread::msleep(250);
            link.Send(QByteArray("N"));
            if (!c.answer) QThread::msleep(250);
        };
        TLinkRouteHandler h;
        h.Run = [&](const QByteArray &) {
            link.DropAll();
            slow();
        };
        link.SetRoute(TLinkRoute::RsRead, h);
        if (c.answer) pty.Write(QByteArray("\x01" "ABC", 4));
        else QTimer::singleShot(0, slow);
        ASSERT_TRUE(WaitFor([&] { return pty.Received() == "N"; }, 5000));
        const qint64 written = clock.elapsed();
        EXPECT_GE(written - t0, 395);
        // Not 400 ms after the handler's end: the 250 ms of the handler were part of the pause
        // (20 ms for the answer's own time on the line).
        EXPECT_LE(link.LastPauseLeftNs(), (400 - 250 + 20) * 1'000'000);
        if (BenchmarkWanted()) { EXPECT_LT(written - t0, 600); }
        link.ClearRoute(TLinkRoute::RsRead);
    }
}

// The pause ends on time to a fraction of a millisecond, never before, also when the code
// that sent runs on for part of a millisecond: whole-millisecond timers, rounded up, made it
// end most of one late.
TEST_F(LinkTest, ThePauseEndsOnTimeNeverBefore)
{
    link.SetWriterPauses(3, 0);
    QElapsedTimer ns;
    ns.start();
    qint64 sent = -1, written = -1;
    const auto c = QObject::connect(&link, &TSerialPort::Written, [&] { written = ns.nsecsElapsed(); });
    // The reference: a bare precise timer of the same 3 ms, started the same way, in the same run.
    TPreciseTimer reference;
    qint64 fired = -1;
    reference.OnTimeout = [&] { fired = ns.nsecsElapsed(); };
    QList<qint64> late, referenceLate;
    for (int i = 0; i < 41; ++i) {
        written = -1;
        QTimer::singleShot(0, [&] {
            sent = ns.nsecsElapsed();
            link.Send(QByteArray("P"));
            while (ns.nsecsElapsed() - sent < 500'000) {
            }
        });
        ASSERT_TRUE(WaitFor([&] { return written >= 0; }));
        EXPECT_GE(written - sent, 3'000'000) << i;
        late << written - sent - 3'000'000;
        fired = -1;
        qint64 started = -1;
        QTimer::singleShot(0, [&] {
            started = ns.nsecsElapsed();
            reference.StartIn(3'000'000);
            while (ns.nsecsElapsed() - started < 500'000) {
            }
        });
        ASSERT_TRUE(WaitFor([&] { return fired >= 0; }));
        referenceLate << fired - started - 3'000'000;
    }
    QObject::disconnect(c);
    std::sort(late.begin(), late.end());
    std::sort(referenceLate.begin(), referenceLate.end());
    // How late (not asserted: a loaded machine wakes every timer late).
    const double median = double(late[late.size() / 2]) / 1000.0, referenceMedian = double(referenceLate[referenceLate.size() / 2]) / 1000.0;
    PrintRatio("writer pause: median lateness", median, referenceMedian, "us");
    if (BenchmarkWanted()) { EXPECT_LT(late[late.size() / 2], 600'000) << "median ns late"; }
}

TEST_F(LinkTest, ModemStatesOverAModemWaitLonger)
{
    link.SetWriterPauses(40, 250);
    const struct { TCommState state; bool local; bool longPause; } cases[] = {
        {stop_, false, false}, {modem_, false, true}, {modem_odczyt_, false, true},
        {modem_online_, true, false}, {start_rs_kv6_, false, false},
    };
    for (const auto &c : cases) {
        CommState = c.state;
        LocalLink = c.local;
        pty.ClearReceived();
        const qint64 t0 = clock.elapsed();
        link.Send(QByteArray("\x01Z"));
        ASSERT_TRUE(WaitFor([&] { return pty.Received().size() == 2; }));
        const qint64 took = clock.elapsed() - t0;
        EXPECT_EQ(link.LastPauseMs(), c.longPause ? 290 : 40) << int(c.state);
        if (c.longPause) {
            EXPECT_GE(took, 285) << int(c.state);
        } else if (BenchmarkWanted()) {
            EXPECT_LT(took, 285) << int(c.state);
        }
        EXPECT_GE(took, 38);
    }
}

TEST_F(LinkTest, RingWrapsFindsPatternsAcrossTheEndAndDropsOldestOnOverflow)
{
    CommState = modem_;  // no frame-start skip
    ModemPhase = 2;
    RecordRoutes();      // the handlers take nothing
    Feed(QByteArray(500, 'a'));
    ASSERT_EQ(link.Available(), 500);
    link.SetTail(link.Head());
    EXPECT_EQ(link.Available(), 0);
    EXPECT_THROW(link.SetTail(link.Head() + 1), ERangeError);  // past the unread bytes

    const QByteArray frame = QByteArray("123456789") + QByteArray("\x01OK.PCF3") + QByteArray("xyz");
    Feed(frame);
    ASSERT_EQ(link.Available(), frame.size());
    EXPECT_LT(link.Head(), link.Tail());  // the unread bytes wrap
    const QByteArray pat("\x01OK.PCF");
    EXPECT_EQ(link.FindPattern(pat), 509);        // 500 + 9: straddles 511 -> 0
    EXPECT_EQ(link.FindPatternOffset(pat), 9);
    EXPECT_EQ(link.FindPattern("PCF3x"), TSerialPort::RingAdd(509, 4));
    EXPECT_EQ(link.FindPattern("zz"), -1);
    EXPECT_EQ(link.FindPattern(QByteArray(frame.size() + 1, '1')), -1);
    EXPECT_EQ(Unread(), frame);
    EXPECT_EQ(link.PeekByte(10), 0x01);
    EXPECT_THROW(link.PeekByte(int(frame.size()) + 1), ERangeError);
    std::uint8_t buf[512];
    EXPECT_FALSE(link.PeekBytes(buf, 0));
    EXPECT_FALSE(link.ReadBytes(buf, int(frame.size()) + 1));
    EXPECT_EQ(link.Available(), frame.size());
    ASSERT_TRUE(link.ReadBytes(buf, 9));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buf), 9), QByteArray("123456789"));
    EXPECT_EQ(link.Tail(), 509);
    link.SetTail(link.FindPattern(pat) + 3);  // one past "\x01OK", across the end
    EXPECT_EQ(link.Tail(), 0);
    EXPECT_EQ(link.PeekByte(1), '.');
    link.SetTail(509 + 3);                     // 512 is index 0
    EXPECT_EQ(link.Tail(), 0);
    EXPECT_EQ(TSerialPort::RingAdd(511, 1), 0);
    EXPECT_EQ(TSerialPort::RingAdd(509, 10), 7);

    // 266 bytes of a block: 265 unread take nothing, 266 empty the ring.
    link.DropAll();
    Feed(QByteArray(265, 'b'));
    EXPECT_FALSE(link.ReadBytes(buf, 266));
    EXPECT_EQ(link.Available(), 265);
    Feed("c");
    EXPECT_TRUE(link.ReadBytes(buf, 266));
    EXPECT_EQ(link.Available(), 0);

    // Overflow: the ring keeps the newest 511 bytes.
    QByteArray many;
    for (int i = 0; i < 700; ++i) many += char(i % 251);
    Feed(many);
    EXPECT_EQ(link.Available(), 511);
    EXPECT_EQ(Unread(), many.right(511));
    EXPECT_FALSE(LogLines().filter("overflow").isEmpty());
}

struct RouteCase {
    TCommState state;
    int phase;
    int deviceType;
    const char *window;   // active window route, "" none
    QByteArray input;
    const char *route;    // expected handler, "" none
    QByteArray unread;    // what stays in the ring
};

void PrintTo(const RouteCase &c, std::ostream *os) { *os << int(c.state) << "->" << c.route; }

class LinkRouting : public LinkTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LinkRouting, BatchReachesTheHandlerOfWindowOrState)
{
    const RouteCase &c = GetParam();
    CommState = c.state;
    ModemPhase = static_cast<std::uint8_t>(c.phase);
    DeviceType = static_cast<TDeviceType>(c.deviceType);
    RecordRoutes();
    if (*c.window) activeWindows << c.window;
    Feed(c.input);
    EXPECT_EQ(routed.join(","), QString(c.route));
    EXPECT_EQ(Unread().toHex(' '), c.unread.toHex(' '));
    if (!routed.isEmpty()) {
        EXPECT_EQ(batches.first(), c.input);
    }
}

const QByteArray F("\x01" "AB", 3);
INSTANTIATE_TEST_SUITE_P(Table, LinkRouting, ::testing::Values(
    RouteCase{odczyt_, 0, 4, "", F, "RsRead", F},
    RouteCase{zda_odczyt_, 0, 4, "", QByteArray("zz") + F, "RsRead", F},
    RouteCase{zapis_, 0, 4, "", F, "RsWrite", F},
    RouteCase{online_, 0, 4, "", F, "OnlineRs", F},
    RouteCase{LCDrd_, 0, 4, "", QByteArray("\xFF\x12\x00", 3), "LcdReply", QByteArray("\xFF\x12\x00", 3)},
    RouteCase{LCDwr_, 0, 4, "", F, "LcdReply", F},
    RouteCase{modem_, 1, 4, "", QByteArray("OK\r"), "ModemInit", QByteArray("OK\r")},
    RouteCase{modem_, 2, 4, "", QByteArray("RING\r"), "ModemText", QByteArray("RING\r")},
    RouteCase{modem_, 3, 80, "", F, "Kv5Reply", F},
    RouteCase{modem_ready_, 3, 98, "", F, "SessionReply", F},
    RouteCase{modem_ready_, 7, 4, "", F, "", F},
    RouteCase{modem_odczyt_, 0, 80, "", F, "Kv5Reply", F},
    RouteCase{modem_zapis_, 0, 6, "", F, "SessionReply", F},
    RouteCase{modem_online_, 0, 98, "", F, "SessionReply", F},
    // the tail stops on the last 0x01 of the first run
    RouteCase{modem_odczyt_, 0, 6, "", QByteArray("\x00\x01\x01\x01\x53\x54", 6), "SessionReply", QByteArray("\x01\x53\x54", 3)},
    RouteCase{modem_odczyt_, 0, 6, "", QByteArray("\x00\x01\x01\x01\x53", 5), "", QByteArray("\x01\x53", 2)},
    RouteCase{start_rs_kv6_, 0, 98, "", QByteArray("\x0D\x01\x01Hi", 5), "PanelHello", QByteArray("\x01Hi", 3)},
    // nobody takes them: the oldest byte is dropped
    RouteCase{stop_, 0, 4, "", F, "", QByteArray("AB")},
    RouteCase{stop_, 0, 4, "", QByteArray("A"), "", QByteArray()},
    RouteCase{zda_kas_, 0, 4, "", F, "", QByteArray("AB")},
    // window routes come first
    RouteCase{odczyt_, 0, 4, "RsConnect", F, "RsConnect", F},
    RouteCase{odczyt_, 0, 4, "RadioWindow", F, "RadioWindow", F},
    RouteCase{odczyt_, 0, 244, "ModuleWindow", QByteArray("\x01x$0A12"), "ModuleWindow", QByteArray("$0A12")},
    RouteCase{odczyt_, 0, 244, "ModuleWindow", QByteArray("x$0A"), "", QByteArray("$0A")},
    RouteCase{odczyt_, 0, 225, "WirelessWindow", QByteArray("\x01\x02\xFF\xFF\x03\x10\x20", 7), "WirelessWindow", QByteArray("\xFF\xFF\x03\x10\x20", 5)},
    RouteCase{stop_, 0, 225, "LiveLevels", QByteArray("\x81\x05\x7F", 3), "LiveLevels", QByteArray()}),
    [](const ::testing::TestParamInfo<RouteCase> &i) {
        return "n" + std::to_string(i.index) + "_state" + std::to_string(i.param.state) + "_" +
               (*i.param.route ? i.param.route : "none");
    });

TEST_F(LinkTest, WirelessWindowLogsTheBytesItSees)
{
    DeviceType = 225;
    RecordRoutes();
    activeWindows << "WirelessWindow";
    Feed(QByteArray("\x07\xFF\xFF\x01", 4));
    EXPECT_TRUE(routed.isEmpty());  // fewer than 5 bytes
    EXPECT_TRUE(LogLines().contains("Rx: FF FF 01 "));
}

TEST_F(LinkTest, LocalWaitHuntsTheSpeedUntilThePanelAnswers)
{
    RecordRoutes();
    activeWindows << "LocalWait";
    CommState = start_rs_kv6_;
    LocalBaudIndex = 3;
    Feed(QByteArray("\x55\x55\x55\x55\x55", 5));
    EXPECT_EQ(LocalBaudIndex, 4);
    EXPECT_EQ(rs.Baud, 4);
    EXPECT_EQ(link.Comm().BaudRate(), cbr4800);
    EXPECT_EQ(link.Available(), 0);
    Feed(QByteArray("\x55\x55\x55\x55\x55", 5));
    EXPECT_EQ(LocalBaudIndex, 3);
    EXPECT_EQ(link.Comm().BaudRate(), cbr2400);
    Feed("\x01");  // fewer than 5: nothing happens
    EXPECT_EQ(LocalBaudIndex, 3);
    EXPECT_TRUE(routed.isEmpty());
    Feed("KV6v");  // with 0x01 among them: "!" goes out and the frame is routed
    EXPECT_TRUE(WaitFor([&] { return pty.Received() == "!"; }));
    EXPECT_EQ(routed.join(","), QString("PanelHello"));
    EXPECT_EQ(LocalBaudIndex, 3);
}

TEST_F(LinkTest, NoHandlerRunsInsideAnotherAndPendingBytesFollow)
{
    CommState = odczyt_;
    int depth = 0, maxDepth = 0, calls = 0;
    QList<int> seen;
    TLinkRouteHandler h;
    h.Run = [&](const QByteArray &) {
        ++depth;
        ++calls;
        maxDepth = std::max(maxDepth, depth);
        seen << link.Available();
        if (calls == 1) {
            // A dialog opened from the handler: more bytes come meanwhile.
            pty.Write(QByteArray("\x01" "DEF", 4));
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    };
    link.SetRoute(TLinkRoute::RsRead, h);
    pty.Write(QByteArray("\x01" "ABC", 4));
    ASSERT_TRUE(WaitFor([&] { return calls >= 2; }));
    Pump(50);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, (QList<int>{4, 8}));
    EXPECT_EQ(Unread(), QByteArray("\x01" "ABC" "\x01" "DEF"));
}

TEST_F(LinkTest, HandlerErrorIsReportedAndTheLinkGoesOn)
{
    CommState = odczyt_;
    QStringList reported;
    TApplication::SetErrorReporter([&](const QString &t) { reported << t; });
    TLinkRouteHandler h;
    h.Run = [&](const QByteArray &) { link.PeekByte(600); };
    link.SetRoute(TLinkRoute::RsRead, h);
    Feed(QByteArray("\x01" "AB"));
    ASSERT_TRUE(WaitFor([&] { return !reported.isEmpty(); }));
    EXPECT_FALSE(link.Dispatching());
    TApplication::SetErrorReporter(nullptr);
}

TEST_F(LinkTest, UnpluggedDeviceClosesThePortAndIsReportedOnce)
{
    // Found by the reading side alone, and with a write on its way.
    for (bool sending : {false, true}) {
        SCOPED_TRACE(sending);
        lost.clear();
        if (sending) {
            TPty again;
            again.Attach("Com2");
            ASSERT_TRUE(link.OpenComm(rs));
            CommState = odczyt_;
            link.Send(QByteArray("\x01RD.PCF0\r"));
            Pump(20);
            again.CloseMaster();
        } else {
            pty.CloseMaster();
        }
        ASSERT_TRUE(WaitFor([&] { return !lost.isEmpty(); }));
        EXPECT_FALSE(link.Comm().Opened());  // closed: nothing polls the dead descriptor
        Pump(300);
        EXPECT_EQ(lost.size(), 1);
        EXPECT_EQ(lost.first(), Tekst(txt::PortLostText).arg("Com2"));
        EXPECT_EQ(rs.Open, 0);
        EXPECT_EQ(last.G2Color, LinkColor::clGray);
        EXPECT_EQ(LogLines().filter("device lost").size(), sending ? 2 : 1);
    }
    EXPECT_EQ(timeoutStarts, 0);  // the frame in flight died with the port
}

// A read that finds its bytes already taken (EAGAIN, as under load when another read
// emptied the driver between the port's notification and its read) is no removal:
// the port stays open, reads and writes on. The port's own error reports of a device
// that is there are taken the same way.
TEST_F(LinkTest, TransientPortErrorKeepsThePortOpen)
{
    RecordRoutes();
    CommState = odczyt_;
    link.Close();
    pty.ArmThief();
    ASSERT_TRUE(link.OpenComm(rs));
    pty.Write(QByteArray("\x01OK.lost"));
    ASSERT_TRUE(WaitFor([&] { return !pty.Stolen().isEmpty(); }));
    ASSERT_TRUE(WaitFor([&] { return !LogLines().filter("Port Com2: ").filter("port kept").isEmpty() || !lost.isEmpty(); }))
        << LogLines().join('\n').toStdString();
    for (QSerialPort::SerialPortError e : {QSerialPort::ResourceError, QSerialPort::ReadError, QSerialPort::WriteError})
        link.Comm().OnErrorOccurred(e);
    Pump(50);
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_TRUE(link.Comm().Opened());
    EXPECT_EQ(rs.Open, 1);
    EXPECT_EQ(LogLines().filter("device lost").size(), 0) << LogLines().join('\n').toStdString();
    // Errors with no input between them are logged once.
    EXPECT_EQ(LogLines().filter("port kept").size(), 1) << LogLines().join('\n').toStdString();
    // Reading goes on: the next answer reaches the ring; and a frame goes out.
    Feed(QByteArray("\x01OK.PCF0"));
    EXPECT_TRUE(Unread().contains("OK.PCF0")) << Unread().toHex().toStdString();
    link.Send(QByteArray("\x01RD.PCF0\r"));
    ASSERT_TRUE(WaitFor([&] { return pty.Received().contains("RD.PCF0"); }));
    EXPECT_TRUE(lost.isEmpty());
}

// The removal test itself: a device that is there is not gone; one whose master
// closed is (its line is hung up and its node removed).
TEST_F(LinkTest, DeviceGoneOnlyWhenTheDeviceIsGone)
{
    EXPECT_FALSE(link.Comm().DeviceGone());
    pty.CloseMaster();
    EXPECT_TRUE(link.Comm().DeviceGone());
    EXPECT_FALSE(QFileInfo::exists(pty.SlavePath()));
}

TEST_F(LinkTest, StatusShowsRingFillProgressAndPortLamp)
{
    RecordRoutes();
    CommState = odczyt_;
    link.G1.Tag = 266;
    link.G1.Max = 1064;
    ProgressStepMax = 266;
    Feed(QByteArray("\x01OK.PCF0") + QByteArray(92, 'd'));
    link.G1.Position = 0;
    link.UpdateStatus();
    EXPECT_EQ(last.G3Max, 512);
    EXPECT_EQ(last.G3Position, 100);
    EXPECT_EQ(last.G2Max, 512);
    EXPECT_EQ(last.G1.Caption, QString("Odczyt: "));
    EXPECT_TRUE(last.G1.ShowText);
    EXPECT_EQ(last.G1.Position, 100);
    EXPECT_EQ(last.PortPanel, QString("Com2"));
    EXPECT_EQ(last.G2Color, LinkColor::clGreen);  // 4800
    EXPECT_EQ(last.G2FontColor, LinkColor::clYellow);
    // Each refresh adds the unread bytes up to the step's end and the maximum.
    link.UpdateStatus();
    EXPECT_EQ(last.G1.Position, 200);
    link.UpdateStatus();
    EXPECT_EQ(last.G1.Position, 200);  // 300 would pass Tag 266
    link.G1.Tag = 2000;
    for (int i = 0; i < 20; ++i) link.UpdateStatus();
    EXPECT_EQ(last.G1.Position, 1064);

    CommState = stop_;
    DeviceType = 6;
    link.Cts = false;
    rs.Baud = 3;
    link.SetBaud(cbr2400);  // the lamp shows the speed the port runs at
    link.UpdateStatus();
    EXPECT_EQ(last.G1.Tag, -1);
    EXPECT_FALSE(last.G1.ShowText);
    EXPECT_EQ(last.G2Color, LinkColor::clNavy);
    EXPECT_EQ(last.G2FontColor, LinkColor::clOrange);
    EXPECT_FALSE(last.PortPanelChanged);
    modem.Open = 1;
    CommState = zapis_;
    link.UpdateStatus();
    EXPECT_EQ(last.G1.Caption, QString("Zapis: "));
    EXPECT_EQ(last.G2Max, 64);
    EXPECT_EQ(last.PortPanel, QString("Modem na Com4"));
    EXPECT_TRUE(last.PortPanelChanged);
    EXPECT_EQ(last.G2Color, LinkColor::clGreen);
}

TEST(LinkNames, TransferStateNames)
{
    const struct { int state; const char *name; } cases[] = {
        {0, "stop_"}, {1, "odczyt_"}, {2, "zapis_"}, {3, "zda_odczyt_"}, {4, "zda_kas_"},
        {5, "online_"}, {6, "LCDrd_"}, {7, "LCDwr_"}, {8, "modem_"}, {9, "modem_ready_"},
        {10, "modem_odczyt_"}, {11, "modem_zapis_"}, {12, "modem_zda_odczyt_"}, {13, "modem_online_"},
        {14, "???"}, {15, "Start RS dla KV6"}, {16, "???"}, {127, "???"}, {0x8A, "modem_odczyt_"},
        {0x80, "stop_"}};
    for (const auto &c : cases)
        EXPECT_EQ(TransferStateName(static_cast<std::uint8_t>(c.state)), QString(c.name)) << c.state;
}

TEST_F(LinkTest, HangUpSendsAthAndTogglesDtr)
{
    link.SetHangUpDelays(10, 10);
    LogClear();
    link.HangUp();
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == "ATH\r"; }));
    EXPECT_EQ(LogLines().filter("DTR not set").size(), 2);  // logged on a pseudo-terminal
    EXPECT_TRUE(link.Comm().Opened());
    link.Close();
    link.HangUp();  // closed: nothing
}

// What came before a request is on the line answers nothing of it: bytes in the
// ring or still in the port when it is sent, and bytes that come while it waits
// for its write, are dropped and reach no handler; bytes after its write are its
// answer. A plain send drops nothing.
struct RequestCase {
    const char *name;
    enum When { InRing, InPort, DuringPause, AfterWrite } when;
    bool request;
    bool dropped;
};
void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.name; }

class LinkRequest : public LinkTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(LinkRequest, OnlyBytesAfterItsWriteAnswerIt)
{
    const RequestCase &c = GetParam();
    link.SetWriterPauses(150, 0);
    RecordRoutes();
    CommState = odczyt_;
    const QByteArray stale("\x01OK.PCF0\r", 9);
    const QByteArray frame("\x01RD.PCF1\r", 9);
    const auto send = [&] { c.request ? link.SendRequest(frame) : link.Send(frame); };
    switch (c.when) {
    case RequestCase::InRing:
        Feed(stale);
        ASSERT_EQ(Unread(), stale);
        send();
        break;
    case RequestCase::InPort:
        link.Hold(true);
        pty.Write(stale);
        ASSERT_TRUE(WaitFor([&] { return link.Comm().InQueueWithDriver() >= stale.size(); }));
        send();
        link.Hold(false);
        break;
    case RequestCase::DuringPause:
        send();
        Feed(stale);
        EXPECT_TRUE(pty.Received().isEmpty());  // still in its pause
        break;
    case RequestCase::AfterWrite:
        send();
        ASSERT_TRUE(WaitFor([&] { return pty.Received() == frame; }));
        Feed(stale);
        break;
    }
    if (c.when != RequestCase::InRing) {
        EXPECT_EQ(link.RequestWaiting(), c.request && c.when != RequestCase::AfterWrite);
    }
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == frame && link.WriterIdle(); }));
    EXPECT_FALSE(link.RequestWaiting());
    Pump(30);
    EXPECT_EQ(Unread(), c.dropped ? QByteArray() : stale);
    if (c.when != RequestCase::InRing) {
        EXPECT_EQ(routed.contains("RsRead"), !c.dropped) << routed.join(' ').toStdString();
    }
    EXPECT_EQ(LogLines().filter("from before the request dropped").isEmpty(), !c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Table, LinkRequest, ::testing::Values(
    RequestCase{"InTheRing", RequestCase::InRing, true, true},
    RequestCase{"InThePort", RequestCase::InPort, true, true},
    RequestCase{"DuringItsPause", RequestCase::DuringPause, true, true},
    RequestCase{"AfterItsWrite", RequestCase::AfterWrite, true, false},
    RequestCase{"InTheRingBeforeAPlainSend", RequestCase::InRing, false, false},
    RequestCase{"DuringAPlainSendsPause", RequestCase::DuringPause, false, false}),
    [](const ::testing::TestParamInfo<RequestCase> &i) { return std::string(i.param.name); });

// A request replaced by a plain send before its write is no request any more; a
// request written at once by a pause (the writer's wait cut short) still drops
// what came before it.
TEST_F(LinkTest, ARequestWrittenByAPauseDropsWhatCameBefore)
{
    link.SetWriterPauses(150, 0);
    RecordRoutes();
    CommState = odczyt_;
    const QByteArray stale("\x01OK.PCF0\r", 9);
    link.SendRequest(QByteArray("\x01RD.PCF1\r", 9));
    link.Send(QByteArray("\x01RD.PCF2\r", 9));
    EXPECT_FALSE(link.RequestWaiting());
    ASSERT_TRUE(WaitFor([&] { return !pty.Received().isEmpty() && link.WriterIdle(); }));
    pty.ClearReceived();

    link.SendRequest(QByteArray("\x01RD.PCF3\r", 9));
    link.Hold(true);
    pty.Write(stale);
    ASSERT_TRUE(WaitFor([&] { return link.Comm().InQueueWithDriver() >= stale.size(); }));
    link.Hold(false);
    link.Pause(1);  // writes the request out at once
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == QByteArray("\x01RD.PCF3\r", 9); }));
    Pump(30);
    EXPECT_TRUE(Unread().isEmpty());
    EXPECT_FALSE(routed.contains("RsRead")) << routed.join(' ').toStdString();
}
