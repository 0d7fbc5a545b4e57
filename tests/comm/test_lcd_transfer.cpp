// LCD-keypad transfer through the main window's session control and the real
// port component, against the keypad stand-in on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QTimer>
#include <QElapsedTimer>
#include "comm/LcdTransfer.h"
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/LoopGaps.h"
#include "tests/devices/LcdKeypad.h"

namespace {
QByteArray Hex(const char *h) { return QByteArray::fromHex(h); }

class LcdTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        ASSERT_TRUE(Form1 && SerialPort);
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        DeviceType = 4;
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        SerialPort->SetWriterPauses(1, 0);
        Form1->TmrRsTout->setInterval(1000);  // no step given up on a loaded machine
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            (k == T10Dlg::Error ? errors : results) << t;
            return int(T10Dlg::Ok);
        });
        for (int i = 0; i < TLcdKeypad::Size; ++i) keypad.Image[std::size_t(i)] = std::uint8_t(i * 13 + 7);
        keypad.Image[1] = '4';
        keypad.Image[2] = '1';
        keypad.Image[3] = '2';
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 2048; ++i) LcdImages[std::size_t(k)][std::size_t(i)] = std::uint8_t(0xE0 + k);
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    // Runs a transfer until the state is back at stop_ and its message has been shown.
    void Run(bool write, int keypadNo, int timeoutMs = 90000)
    {
        ASSERT_TRUE(StartLcdTransfer(write, keypadNo));
        EXPECT_TRUE(WaitFor([] { return CommState == stop_; }, timeoutMs));
        WaitFor([this] { return !results.isEmpty() || !errors.isEmpty(); }, 1000);
    }
    QList<int> Addresses(std::uint8_t cmd) const
    {
        QList<int> a;
        for (const auto &r : keypad.Requests)
            if (r.Command == cmd) a << r.Address;
        return a;
    }
    static QList<int> Twice(const QList<int> &a)
    {
        QList<int> t;
        for (int x : a) t << x << x;
        return t;
    }
    static QList<int> Steps(int from)
    {
        QList<int> a;
        for (int x = from; x <= 1548; x += 4) a << x;
        return a;
    }

    TPty pty;
    TLcdKeypad keypad{pty};
    QStringList results, errors;
};
}  // namespace

TEST(LcdFrames, ChecksumsAndChecksOfTheFrameForms)
{
    EXPECT_EQ(BuildLcdFrame(0x22, 0), Hex("ff22000048"));
    EXPECT_EQ(BuildLcdFrame(0x40, 0), Hex("ff40ff"));
    EXPECT_EQ(TLcdKeypad::Frame(Hex("30")), Hex("ff30ef"));
    EXPECT_EQ(BuildLcdFrame(0x36, 0x0604, Hex("0a0b0c0d")), TLcdKeypad::Frame(Hex("3604060a0b0c0d")));
    EXPECT_TRUE(BuildLcdFrame(0x24, 0).isEmpty());
    struct Case { const char *bytes; bool ok; int cmd; };
    const Case cases[] = {
        {"ff240102030446", true, 0x24},      // the 4 bytes read
        {"00137aff240102030446", true, 0x24}, // noise before the 0xFF
        {"ff240102030447", false, 0},        // spoiled check byte
        {"ff2401020304", false, 0},          // incomplete
        {"ff30ef", true, 0x30},
        {"ff40ff", true, 0x40},
        {"ff22000048", false, 0},            // a request is no reply
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        TLcdFrame f;
        EXPECT_EQ(CheckLcdFrame(Hex(c.bytes), &f), c.ok);
        if (c.ok) {
            EXPECT_EQ(f.Command, c.cmd);
        }
    }
    TLcdFrame f;
    ASSERT_TRUE(CheckLcdFrame(Hex("ff240102030446"), &f));
    EXPECT_EQ(f.Data, Hex("01020304"));
}

TEST_F(LcdTransferTest, ReadTakesBytes0To1551OfTheKeypadIntoItsImage)
{
    Run(false, 2);
    // Every address asked twice: its bytes count once two answers agree.
    EXPECT_TRUE(pty.Received().startsWith(Hex("ff22000048ff22000048ff22040050"))) << pty.Received().left(15).toHex().toStdString();
    EXPECT_EQ(Addresses(0x22), Twice(Steps(0)));
    for (int i = 0; i < TLcdKeypad::Size; ++i) ASSERT_EQ(LcdImages[1][std::size_t(i)], keypad.Image[std::size_t(i)]) << i;
    for (int i = TLcdKeypad::Size; i < 2048; ++i) ASSERT_EQ(LcdImages[1][std::size_t(i)], 0xE1) << i;
    EXPECT_EQ(LcdImages[0][0], 0xE0);  // other keypads untouched
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], QStringLiteral("Odczytano dane manipulatora LCD strefy 2.\rLCD v.4.12"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Form1->PortRS.Parity, 2);  // even parity again
}

TEST_F(LcdTransferTest, WriteKeepsByte0TakesTheVersionAndWritesUpTo1551)
{
    for (int i = 0; i < 2048; ++i) LcdImages[2][std::size_t(i)] = std::uint8_t(255 - i % 251);
    const std::uint8_t keypadByte0 = keypad.Image[0];
    const std::uint8_t ourByte0 = LcdImages[2][0];
    Run(true, 3);
    // The version read, every write read back before it counts, then every address read
    // twice and compared.
    EXPECT_EQ(Addresses(0x22), QList<int>{0} + Steps(4) + Twice(Steps(4)));
    EXPECT_EQ(Addresses(0x36), Steps(4));
    EXPECT_EQ(Addresses(0x40).size(), 1);
    EXPECT_EQ(keypad.OutOfRange, 0);
    EXPECT_EQ(LcdImages[2][0], ourByte0);
    EXPECT_EQ(keypad.Image[0], keypadByte0);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(LcdImages[2][std::size_t(i)], keypad.Image[std::size_t(i)]);
    EXPECT_EQ(LcdImages[2][1], '4');
    for (int i = 4; i < TLcdKeypad::Size; ++i) ASSERT_EQ(keypad.Image[std::size_t(i)], LcdImages[2][std::size_t(i)]) << i;
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], QStringLiteral("Zapisano dane manipulatora LCD strefy 3."));
    EXPECT_TRUE(pty.Received().endsWith(Hex("ff40ff")));
}

// Faults on the line: the step is resent and the transfer ends complete.
struct LcdFault {
    const char *name;
    bool write;
    std::function<void(TLcdKeypad &)> arm;
};

void PrintTo(const LcdFault &f, std::ostream *os) { *os << f.name; }

class LcdFaultTest : public LcdTransferTest, public ::testing::WithParamInterface<LcdFault> {};

TEST_P(LcdFaultTest, StepIsRepeatedAndTheTransferCompletes)
{
    for (int i = 0; i < 2048; ++i) LcdImages[0][std::size_t(i)] = std::uint8_t(i % 7);
    GetParam().arm(keypad);
    Run(GetParam().write, 1);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_EQ(results.size(), 1);
    for (int i = 4; i < TLcdKeypad::Size; ++i)
        ASSERT_EQ(keypad.Image[std::size_t(i)], LcdImages[0][std::size_t(i)]) << i;
    EXPECT_EQ(keypad.OutOfRange, 0);
    if (GetParam().write) {
        // Every address written, none skipped; the last step is 1548.
        QList<int> w;
        for (int a : Addresses(0x36))
            if (!w.contains(a)) w << a;
        EXPECT_EQ(w, Steps(4));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Line, LcdFaultTest,
    ::testing::Values(
        LcdFault{"ReadCorruptReply", false, [](TLcdKeypad &k) { k.WrongAt = 0; k.CorruptCount = 1; }},
        LcdFault{"ReadNoiseBeforeReplies", false, [](TLcdKeypad &k) { k.Noise = QByteArray::fromHex("00ff13"); }},
        LcdFault{"ReadUnexpectedFrame", false, [](TLcdKeypad &k) { k.WrongAt = 5; k.WrongReplyCount = 1; }},
        LcdFault{"WriteNoiseBeforeReplies", true, [](TLcdKeypad &k) { k.Noise = QByteArray::fromHex("00ff13"); }},
        LcdFault{"WriteCorruptAck", true, [](TLcdKeypad &k) { k.CorruptCount = 2; }},
        LcdFault{"WriteUnexpectedFrame", true, [](TLcdKeypad &k) { k.WrongAt = 40; k.WrongReplyCount = 1; }},
        LcdFault{"WriteUnexpectedFrameOnEnd", true, [](TLcdKeypad &k) { k.WrongAt = 388; k.WrongReplyCount = 1; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LcdTransferTest, UnansweredStepsEndInTheErrorNeverInSuccess)
{
    struct Case { const char *name; bool write; std::function<void(TLcdKeypad &)> arm; };
    const Case cases[] = {
        {"silent keypad", false, [](TLcdKeypad &k) { k.SilentAfter = 10; }},
        {"wrong replies to writes", true, [](TLcdKeypad &k) { k.WrongAt = 20; k.WrongReplyCount = 1000; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keypad.Requests.clear();
        keypad.Silent = false;
        keypad.SilentAfter = -1;
        keypad.WrongReplyCount = 0;
        results.clear();
        errors.clear();
        for (int i = 0; i < 2048; ++i) LcdImages[0][std::size_t(i)] = 0xE0;
        const auto before = keypad.Image;
        c.arm(keypad);
        Run(c.write, 1);
        EXPECT_TRUE(results.isEmpty());
        // A write that sent frames says the keypad may hold part of the data.
        const QString partly = QStringLiteral("\rZapis przerwano w trakcie: centrala może mieć zapisaną tylko część danych. Zapisz dane ponownie.");
        EXPECT_EQ(errors, QStringList{QStringLiteral("Centrala alarmowa nie odpowiada.") + (c.write ? partly : QString())});
        EXPECT_EQ(CommState, stop_);
        if (c.write) {
            // Nothing beyond the failed step was written or reported.
            EXPECT_TRUE(Addresses(0x40).isEmpty());
            for (int i = 4 * 21; i < TLcdKeypad::Size; ++i) ASSERT_EQ(keypad.Image[std::size_t(i)], before[std::size_t(i)]) << i;
        } else {
            // A read that failed leaves the image as it was.
            for (int i = 0; i < 2048; ++i) ASSERT_EQ(LcdImages[0][std::size_t(i)], 0xE0) << i;
        }
    }
}

TEST_F(LcdTransferTest, StartsOnlyFromStopAndCancelEndsIt)
{
    CommState = odczyt_;
    EXPECT_FALSE(StartLcdTransfer(false, 1));
    CommState = stop_;
    keypad.Silent = true;
    ASSERT_TRUE(StartLcdTransfer(false, 4));
    EXPECT_EQ(CommState, LCDrd_);
    EXPECT_EQ(LcdKeypadNo, 4);
    EXPECT_EQ(Form1->PortRS.Parity, 0);  // no parity while the transfer runs
    EXPECT_EQ(SerialPort->G1.Max, 1546);
    CommState = stop_;  // "Przerwij"
    // The timer's next expiry sees the stop and ends the transfer's timer.
    EXPECT_TRUE(WaitFor([] { return !Form1->TmrRsTout->isActive(); }, 20000));
    EXPECT_TRUE(errors.isEmpty());
}

// The first byte of a step's reply, or a reply cut short, is awaited only as long
// as the rest of the step's longest reply takes on the line (plus a margin), once;
// then the step is sent again and the transfer goes on.
namespace {
struct LcdBegunCase {
    const char *name;
    bool write;
    int silent;        // the index of the step left unanswered but for the bytes
    const char *bytes; // hex
    int longest;       // the step's longest reply
};
class LcdBegunReply : public LcdTransferTest, public ::testing::WithParamInterface<LcdBegunCase> {};
}  // namespace

TEST_P(LcdBegunReply, IsAwaitedForItsRestOnlyThenTheStepIsSentAgain)
{
    const LcdBegunCase &c = GetParam();
    const int interval = 1000;
    Form1->TmrRsTout->setInterval(interval);
    keypad.SilentAfter = c.silent;
    TLoopGaps loop(1);  // what a loaded machine held the loop back by
    QElapsedTimer clock;
    clock.start();
    QList<qint64> at, lostAt;
    const auto conn = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &) {
        at << clock.elapsed();
        lostAt << loop.LostMs();
        if (at.size() == c.silent + 1) {
            LogClear();
            QTimer::singleShot(50, [&] { pty.Write(Hex(c.bytes)); });
        } else if (at.size() == c.silent + 2) {
            keypad.SilentAfter = -1;
            keypad.Silent = false;
        }
    });
    ASSERT_TRUE(StartLcdTransfer(c.write, 1));
    ASSERT_TRUE(WaitFor([&] { return at.size() >= c.silent + 2; }, 6 * interval)) << LogLines().join('\n').toStdString();
    const QString log = LogLines().join('\n');
    const qint64 gap = at[c.silent + 1] - at[c.silent];
    EXPECT_GE(gap, interval - 20);
    const qint64 lost = lostAt[c.silent + 1] - lostAt[c.silent];
    EXPECT_LT(gap, interval + LineMs(SerialPort->Comm(), c.longest) + 100 + 400 + lost) << "lost " << lost << "\n" << log.toStdString();
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Rs Timeout, cnt="))) << log.toStdString();
    // Timed out as a silent step: the same step goes again, and the transfer ends well.
    EXPECT_TRUE(WaitFor([] { return CommState == stop_; }, 90000));
    QObject::disconnect(conn);
    ASSERT_GT(keypad.Requests.size(), c.silent + 1);
    EXPECT_EQ(keypad.Requests[c.silent + 1].Command, keypad.Requests[c.silent].Command);
    EXPECT_EQ(keypad.Requests[c.silent + 1].Address, keypad.Requests[c.silent].Address);
    WaitFor([this] { return !results.isEmpty() || !errors.isEmpty(); }, 1000);
    EXPECT_EQ(results.size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LcdBegunReply,
    ::testing::Values(LcdBegunCase{"ReadFirstByte", false, 2, "ff", LcdDataFrameSize},
                      LcdBegunCase{"ReadCutShort", false, 2, "ff240102", LcdDataFrameSize},
                      LcdBegunCase{"WriteVersionFirstByte", true, 0, "ff", LcdDataFrameSize},
                      LcdBegunCase{"WriteVersionCutShort", true, 0, "ff2401", LcdDataFrameSize},
                      LcdBegunCase{"WriteAckFirstByte", true, 2, "ff", LcdAckFrameSize},
                      LcdBegunCase{"WriteAckCutShort", true, 2, "ff30", LcdAckFrameSize}),
    [](const ::testing::TestParamInfo<LcdBegunCase> &i) { return std::string(i.param.name); });

// A reply of the step before (a late twin of it) that arrives while the next
// step's request waits for its write answers nothing of that request: the step
// takes its own reply, nothing is stored from the stale one or skipped for it.
struct LcdStaleCase {
    const char *name;
    bool write;
    int step;  // the keypad's request after which the stale reply comes
};
void PrintTo(const LcdStaleCase &c, std::ostream *os) { *os << c.name; }
class LcdStaleReply : public LcdTransferTest, public ::testing::WithParamInterface<LcdStaleCase> {};

TEST_P(LcdStaleReply, BeforeARequestsWriteAnswersNothingOfIt)
{
    const LcdStaleCase &c = GetParam();
    for (int i = 0; i < 2048; ++i) LcdImages[0][std::size_t(i)] = std::uint8_t(i % 7);
    SerialPort->SetWriterPauses(150, 0);
    Form1->TmrRsTout->setInterval(2000);  // no step given up on a loaded machine
    ASSERT_TRUE(StartLcdTransfer(c.write, 1));
    ASSERT_TRUE(WaitFor([&] { return keypad.Requests.size() == c.step + 1 && !SerialPort->WriterIdle(); }, 10000));
    const int a = keypad.Requests[c.step].Address;
    QByteArray body(1, c.write ? '\x30' : '\x24');
    if (!c.write)
        for (int i = 0; i < 4; ++i) body += char(keypad.Image[std::size_t(a + i)] ^ 0x55);
    pty.Write(TLcdKeypad::Frame(body));
    SerialPort->SetWriterPauses(1, 0);  // the next requests at once
    EXPECT_TRUE(WaitFor([] { return CommState == stop_; }, 90000));
    WaitFor([this] { return !results.isEmpty() || !errors.isEmpty(); }, 1000);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(LogLines().join('\n').contains("from before the request dropped"));
    for (int i = 4; i < TLcdKeypad::Size; ++i)
        ASSERT_EQ(keypad.Image[std::size_t(i)], LcdImages[0][std::size_t(i)]) << i;
    // Every step asked as often as a clean line asks it: nothing repeated for the stale reply.
    if (c.write) {
        EXPECT_EQ(Addresses(0x36), Steps(4));
        EXPECT_EQ(Addresses(0x22), QList<int>{0} + Steps(4) + Twice(Steps(4)));
    } else {
        EXPECT_EQ(Addresses(0x22), Twice(Steps(0)));
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, LcdStaleReply, ::testing::Values(
    LcdStaleCase{"Read", false, 3},
    LcdStaleCase{"WriteAfterTheVersion", true, 0},
    LcdStaleCase{"Write", true, 3}),
    [](const ::testing::TestParamInfo<LcdStaleCase> &i) { return std::string(i.param.name); });
