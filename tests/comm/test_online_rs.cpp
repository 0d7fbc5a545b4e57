// The KV-10 on-line mode over RS-232 through the real On-line command, the
// keypad, trouble list, clock and end dialogs, the real port component and
// the panel stand-in on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QScopeGuard>
#include <random>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitOnLnOff.h"
#include "comm/UnitZegar.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/Benchmark.h"
#include "tests/comm/OnlineFixture.h"
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/Kv10Panel.h"
#include "tests/devices/LineChaos.h"
#include "tests/devices/Pty.h"
#include "tests/common/Shots.h"

namespace {
class OnlineRs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartOnlineProgram(pty, "Com2", shown));
        OnlineState = TOnlineState();  // what an earlier test left in the shared state
        ASSERT_TRUE(SelectPanelType(6));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = 0;
        PanelImage[pv::typ_czujnik.a] = 1;  // input 1 in use
        PanelImage[pv::we_strefy0.a] = 1;   // partition A in use
        OnlineRsHooks().waitMs = 0;
        FormOnLnOff->WaitMs = 0;
        SerialPort->SetWriterPauses(2, 0);
        SerialPort->SetHangUpDelays(0, 0);
        Form1->RsTimeoutMs = 150;
        Form1->TmrRsTout->setInterval(150);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        Form1->Tag = 0;  // the port is open: no first-idle opening
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    void Open()
    {
        Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
        ASSERT_TRUE(FormKeypad->isVisible());
    }
    int Count(const QString &cmd) const { return int(panel.Commands.count(cmd)); }
    bool WaitCommands(int n, int ms = 5000)
    {
        return Until([&] { return panel.Commands.size() >= n; }, ms);
    }
    void Type(const QString &text) { TypeKeys(FormKeypad, text); }

    TPty pty;
    TKv10Panel panel{pty};
    QStringList shown;
};
}  // namespace

TEST_F(OnlineRs, PollsCycleThroughThePartitionsAndFillTheLamps)
{
    panel.Inputs[0] = 0x80;
    panel.Outputs[0] = 0x10;
    panel.PartitionStates = {0x40, 0x00, 0x80, 0x02};
    panel.LedBytes[1][4] = 0x0F;
    Open();
    ASSERT_TRUE(WaitCommands(6));
    EXPECT_EQ(panel.Commands.mid(0, 6), (QStringList{"ON.LN1", "ON.LN2", "ON.LN3", "ON.LN0", "ON.LN1", "ON.LN2"}));
    EXPECT_TRUE(panel.Keys.isEmpty());
    EXPECT_EQ(OnlineState.PartitionStates, panel.PartitionStates) << LogLines().join(" ").toStdString();
    EXPECT_EQ(OnlineState.InputStates[1], 0x80);
    EXPECT_EQ(OnlineState.PartitionBytes[5][1], 0x0F);
    EXPECT_EQ(FormKeypad->windowTitle().right(5), QStringLiteral("12:34"));
    EXPECT_GT(FormKeypad->AliveTicks(), 0);
    EXPECT_EQ(FormKeypad->SG1->Cells(1, 0), BitsToText(0x80, 8));
    FormKeypad->Timer1Timer();
    EXPECT_EQ(FormKeypad->InputLamps[0][0]->Brush().Color(), clAqua);
    EXPECT_EQ(FormKeypad->InputLamps[0][1]->Brush().Color(), clLime);
    EXPECT_EQ(FormKeypad->InputLamps[1][0]->Brush().Color(), clBtnFace);  // not in use
    EXPECT_EQ(FormKeypad->InputLamps[1][0]->Font().Color(), clBtnShadow);
    EXPECT_EQ(FormKeypad->PartitionLamps[0][1]->Brush().Color(), clGreen);  // A armed
    EXPECT_EQ(FormKeypad->OutputLamps[0]->Brush().Color(), clRed);
    EXPECT_EQ(FormKeypad->SW[0]->text(), QStringLiteral("włączone"));
    FormKeypad->PaintLeds(0xF0);
    KeepShot(FormKeypad, QStringLiteral("kv10_keypad.png"));
    // The frames stay out of the log.
    for (const QString &l : LogLines()) EXPECT_FALSE(l.contains(QLatin1String("ON.LN"))) << l.toStdString();

    // A silent panel: polls go on by the response timer, the lamps grey out,
    // the partition lamps keep the last states.
    panel.Silent = true;
    const int before = panel.Commands.size();
    ASSERT_TRUE(WaitCommands(before + 2));
    TickUntilDead(FormKeypad);
    ExpectKv10DeadLamps();
}

TEST_F(OnlineRs, TypedKeysGoInTheirPartitionsPollsAndAgainAfterAnNg)
{
    bool armed = false;
    panel.OnCommand = [&](const QString &) {
        if (!armed && !panel.Keys.isEmpty()) {
            armed = true;
            panel.NgCount = 1;  // the frame with the second key is refused once
        }
    };
    Open();
    ASSERT_TRUE(WaitCommands(2));
    Type("b");
    EXPECT_EQ(OnlineState.KeypadPartition, 1);
    EXPECT_TRUE(FormKeypad->SpeedButtons[1]->isChecked());
    EXPECT_TRUE(OnlineState.KeyQueues[1].isEmpty());  // a letter queues nothing
    Type("12");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(FormKeypad, &enter);
    FormKeypad->KeyMouseDown(FormKeypad->Keys[11]);  // "*"
    FormKeypad->KeyMouseUp(FormKeypad->Keys[11]);
    ASSERT_TRUE(Until([&] { return panel.Keys.size() >= 4; }, 5000));
    ASSERT_TRUE(WaitCommands(panel.Commands.size() + 2));
    QList<int> codes;
    for (const auto &k : panel.Keys) {
        EXPECT_EQ(k.partition, 1);
        codes << k.code;
    }
    EXPECT_EQ(codes, (QList<int>{1, 2, KeyHash, KeyStar}));  // none lost, none twice
    EXPECT_TRUE(LogLines().join('\n').contains(QLatin1String("NG, cnt=1")));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OnlineRs, TroubleListShowsAndRefreshes)
{
    panel.Troubles = 0x0081;
    Open();
    ASSERT_TRUE(WaitCommands(2));
    FormKeypad->BitBtn1Click();
    ASSERT_TRUE(FormAwarie->isVisible());
    ASSERT_TRUE(Until([&] { return FormAwarie->M1->toPlainText().contains(QLatin1String("AC")); }, 5000));
    EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Nienaładowany akumulator\nAwaria zasilania AC"));
    EXPECT_EQ(FormAwarie->LinesColor, clRed);
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_EQ(Count("RD.TRBL"), 1);
    KeepShot(FormAwarie, QStringLiteral("kv10_troubles.png"));
    ASSERT_TRUE(WaitCommands(panel.Commands.size() + 2));  // polls resume
    // The keypad counts the refresh down: the sixth tick asks again.
    panel.Troubles = 0;
    for (int i = 0; i < 6; ++i) FormKeypad->Timer1Timer();
    EXPECT_TRUE(TroubleRequest.Pending);
    ASSERT_TRUE(Until([&] { return FormAwarie->LinesColor == clGreen; }, 5000));
    EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Nie zgłoszono awarii."));
    EXPECT_EQ(Count("RD.TRBL"), 2);
    FormAwarie->BitBtn1Click();
    EXPECT_FALSE(TroubleRequest.Pending);
}

TEST_F(OnlineRs, StateReplyWithEqualsAtByte14StaysAStateReply)
{
    panel.Inputs[2] = 0x3D;  // input 3 = "="
    panel.Inputs[15] = 0x44;
    OnlineState.TroubleWord = 0x1234;
    Open();
    ASSERT_TRUE(WaitCommands(3));
    EXPECT_EQ(OnlineState.InputStates[3], 0x3D);
    EXPECT_EQ(OnlineState.InputStates[16], 0x44);
    EXPECT_EQ(OnlineState.TroubleWord, 0x1234);
}

// A trouble reply that comes again after its request was answered (a late
// copy) stands before the next state reply: it is dropped, not read as the
// state reply's first 15 bytes.
TEST_F(OnlineRs, LateTroubleReplyIsDroppedNotTakenForAState)
{
    for (int i = 0; i < 16; ++i) panel.Inputs[i] = std::uint8_t(0x08 * (i % 3));
    panel.PartitionStates = {0x40, 0x40, 0x40, 0x40};
    panel.Troubles = 0x8181;
    int polls = 0;
    QList<std::array<std::uint8_t, 17>> seen;
    panel.OnCommand = [&](const QString &cmd) {
        if (!cmd.startsWith(QLatin1String("ON.LN"))) return;
        ++polls;
        if (polls >= 4) seen << OnlineState.InputStates;
        if (polls == 3) pty.Write(panel.TroubleReply());  // before this poll's own reply
    };
    Open();
    ASSERT_TRUE(Until([&] { return seen.size() >= 3; }));
    for (const auto &in : seen)
        for (int n = 1; n <= 16; ++n) EXPECT_EQ(in[n], panel.Inputs[n - 1]) << n;
    EXPECT_EQ(OnlineState.TroubleWord, 0);
    EXPECT_EQ(OnlineState.PartitionStates, panel.PartitionStates);
    EXPECT_TRUE(LogLines().join('\n').contains(QRegularExpression("ON\\.LN.: a (damaged|cut) answer dropped"))) << LogLines().join('\n').toStdString();
}

// The clock goes once: the panel may have set it, so it is never sent again. A
// panel that answers with another time did not take it, and that is said; one
// whose reply shows the time sent confirms it. (Before, it went again with every
// poll until a reply showed it.)
TEST_F(OnlineRs, ClockRequestTakesTheTimeOfYesGoesOnceAndAnUnconfirmedOneIsSaid)
{
    QDateTime now(QDate(2026, 12, 13), QTime(23, 59, 50));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    panel.IgnoreClockCount = 1;
    Open();
    ASSERT_TRUE(WaitCommands(2));
    const auto setClock = [&] {
        QTimer::singleShot(30, [&] {
            EXPECT_EQ(FormZegar->Edit1->Text(), QStringLiteral("23:59"));
            EXPECT_EQ(FormZegar->Edit2->Text(), QStringLiteral("2026.12.13"));
            now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 10));
            FormZegar->Tick();  // the fields follow the clock
            EXPECT_EQ(FormZegar->Edit1->Text(), QStringLiteral("00:00"));
            KeepShot(FormZegar, QStringLiteral("zegar.png"));
            FormZegar->BitBtn1->Click();
        });
        FormKeypad->BitBtn2Click();
    };
    setClock();
    EXPECT_TRUE(ClockRequest.Pending);
    ASSERT_TRUE(Until([&] { return !ClockRequest.Pending; }, 10000));
    EXPECT_EQ(Count("WR.RTCK"), 1);  // ignored by the panel, and not sent again
    ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Centrala nie potwierdziła ustawienia zegara.")});
    EXPECT_NE(OnlineState.PanelClock, (std::array<std::uint8_t, 2>{0x00, 0x00}));
    // Set again: taken, confirmed by the reply, once.
    shown.clear();
    now = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 50));
    setClock();
    ASSERT_TRUE(Until([&] { return !ClockRequest.Pending; }, 10000));
    EXPECT_EQ(Count("WR.RTCK"), 2);
    EXPECT_EQ(panel.ClockBytes, QByteArray("\x00\x00\x14\x12\x20\x26", 6).repeated(2));
    EXPECT_EQ(OnlineState.PanelClock, (std::array<std::uint8_t, 2>{0x00, 0x00}));
    const int n = panel.Commands.size();
    ASSERT_TRUE(WaitCommands(n + 2));
    EXPECT_EQ(Count("WR.RTCK"), 2);
    EXPECT_TRUE(FormKeypad->windowTitle().endsWith(QLatin1String("00:00")));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OnlineRs, ElevenNegativeRepliesGiveOneBoxAndTheCountRestarts)
{
    panel.NgCount = 11;
    Open();
    ASSERT_TRUE(Until([&] { return panel.NgCount == 0 && OnlineState.PartitionStates == panel.PartitionStates &&
                                     panel.Commands.size() > 16; }, 8000)) << LogLines().join("\n").toStdString() << panel.Commands.join(" ").toStdString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Błędy transmisji")});
    EXPECT_EQ(RsNgCount, 0);
}

struct CloseCase {
    int button;
    const char *sent;
    bool keypadAgain;
};

class OnlineRsClose : public OnlineRs, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(OnlineRsClose, CloseButtonOffersTheEndDialog)
{
    const CloseCase &c = GetParam();
    Open();
    ASSERT_TRUE(WaitCommands(2));
    TroubleRequest.Pending = ClockRequest.Pending = true;
    QTimer::singleShot(30, [&] {
        ASSERT_TRUE(FormOnLnOff->isVisible());
        TButton *b[3] = {FormOnLnOff->BitBtn1, FormOnLnOff->BitBtn2, FormOnLnOff->BitBtn3};
        b[c.button]->Click();
    });
    FormKeypad->BitBtn3Click();
    // Closing the keypad drops both requests.
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_FALSE(ClockRequest.Pending);
    if (c.sent) {
        ASSERT_TRUE(Until([&] { return Count(c.sent) == 1; }, 3000));
    }
    if (c.keypadAgain) {
        ASSERT_TRUE(Until([&] { return FormKeypad->isVisible(); }, 3000));
    } else {
        const int n = panel.Commands.size();
        QElapsedTimer t;
        t.start();
        Until([] { return false; }, 300);
        EXPECT_FALSE(FormKeypad->isVisible());
        EXPECT_EQ(panel.Commands.size(), n);  // no more polls
        EXPECT_EQ(CommState, stop_);
    }
    EXPECT_EQ(Count("EX.DWNL") + Count("EX.ONLN"), c.sent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, OnlineRsClose, ::testing::Values(
    CloseCase{0, "EX.DWNL", false}, CloseCase{1, "EX.ONLN", true}, CloseCase{2, nullptr, false}),
    [](const ::testing::TestParamInfo<CloseCase> &i) { return "Button" + std::to_string(i.param.button + 1); });

TEST_F(OnlineRs, CancelClearsThePendingRequests)
{
    Open();
    ASSERT_TRUE(WaitCommands(1));
    ClockRequest.Request = BuildClockRequest(QDateTime::currentDateTime());
    ClockRequest.Pending = true;
    Form1->ToolButtonCancelClick(Form1->ToolButtonCancel);
    EXPECT_FALSE(ClockRequest.Pending);
    EXPECT_FALSE(FormKeypad->isVisible());
    EXPECT_EQ(CommState, stop_);
}

TEST_F(OnlineRs, EndCommandIsWrittenBeforeThePortCloses)
{
    Open();
    ASSERT_TRUE(WaitCommands(2));
    FormKeypad->hide();
    // As the shut-down does it: the end command, then the port closes at once.
    FormOnLnOff->BitBtn1Click();
    Form1->ClosePort(Form1->PortRS);
    EXPECT_FALSE(Form1->PortOpen(Form1->PortRS));
    EXPECT_TRUE(Until([&] { return Count("EX.DWNL") == 1; }, 2000)) << panel.Commands.join(" ").toStdString();
}

TEST_F(OnlineRs, SplitRepliesAreAssembled)
{
    panel.SplitParts = 3;
    panel.SplitDelayMs = 15;
    panel.Troubles = 0x0004;
    panel.Inputs[15] = 0x21;
    Open();
    ASSERT_TRUE(WaitCommands(3));
    EXPECT_EQ(OnlineState.InputStates[16], 0x21);
    FormKeypad->BitBtn1Click();
    ASSERT_TRUE(Until([&] { return FormAwarie->LinesColor == clRed; }, 5000));
    EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Problem z zegarem RTC"));
}

// Reported, not asserted: the poll cycle at 4800 bit/s (8E1) with the
// program's own 50-ms pause, against a panel whose answer takes the line time
// of poll and reply.
TEST_F(OnlineRs, BenchmarkPollCycle)
{
    T10_BENCHMARK_ONLY();
    SerialPort->SetWriterPauses(50, 350);
    Form1->RsTimeoutMs = 5000;
    Form1->TmrRsTout->setInterval(5000);  // no poll goes by the timer
    panel.LineBaud = 4800;
    Open();
    ASSERT_TRUE(WaitCommands(3));
    const double per = MsPerPoll([&] { return int(panel.Commands.size()); }, 20);
    ASSERT_GT(per, 0);
    EXPECT_TRUE(shown.isEmpty());
    const double line = (9 + 42) * 11 * 1000.0 / 4800 + 50;
    std::printf("[ BENCH    ] RS-232 on-line poll cycle: %.0f ms per poll; line time and pause %.0f ms\n", per, line);
    RecordProperty("ms_per_poll", int(per));
}

// ---- late replies ----------------------------------------------------------

// The panel's replies come late, then promptly again; the state reply names
// no partition. Every reply is stored under the partition it answers, late or
// not, and once the replies are prompt one cycle of them leaves every lamp on
// its own partition.
namespace {
struct RsLateCase {
    int lateMs;
    int armed;
    int intervalMs = 1000;  // 300: the replies come after the poll was given up (sixth ask)
};
class OnlineRsLate : public OnlineRs, public ::testing::WithParamInterface<RsLateCase> {};
}  // namespace

TEST_P(OnlineRsLate, EveryReplyIsStoredUnderItsOwnPartition)
{
    const RsLateCase c = GetParam();
    // Six intervals (the give-up) outlast the latest reply, or (300) not: the given-up
    // poll's late replies still come (before, they were shown under the next partitions).
    Form1->RsTimeoutMs = c.intervalMs;
    Form1->TmrRsTout->setInterval(c.intervalMs);
    for (int p = 0; p < 4; ++p) PanelImage[pv::we_strefy0.a + 2 * p] = 1;  // all four in use
    panel.PartitionStates = {};
    panel.PartitionStates[c.armed] = 0x40;
    QStringList wrong;
    bool armedShown = false;
    const auto check = [&] {
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t st = OnlineState.PartitionStates[p];
            if (p != c.armed && st != 0) wrong << QStringLiteral("%1 shown armed").arg(p);
            if (p == c.armed && st == 0x40) armedShown = true;
            if (p == c.armed && st != 0x40 && armedShown) wrong << QStringLiteral("%1 shown disarmed").arg(p);
        }
    };
    panel.OnCommand = [&](const QString &) { check(); };
    panel.ReplyDelayMs = c.lateMs;
    // Past the give-up, the armed partition is asked first: its late replies come while
    // the next one is asked after a line quiet only since before the give-up.
    if (c.intervalMs < 1000) RsLastPartition = std::uint8_t((c.armed + 3) % 4);
    Open();
    // Late until the first late reply has been written; later ones already
    // asked for still come late.
    ASSERT_TRUE(Until([&] { return panel.Written >= 1; }, c.lateMs + 5000));
    panel.ReplyDelayMs = 0;
    const int from = panel.Commands.size();
    // One cycle of prompt replies: each partition asked, and answered (the next poll went out).
    const auto cycled = [&] {
        const QStringList since = panel.Commands.mid(from);
        for (int p = 0; p < 4; ++p) {
            const int at = since.indexOf(QStringLiteral("ON.LN") + QString::number(p));
            if (at < 0 || at + 1 >= since.size()) return false;
        }
        return true;
    };
    ASSERT_TRUE(Until([&] { return cycled() && OnlineState.PartitionStates == panel.PartitionStates; },
                      c.lateMs * 3 + 10000))
        << panel.Commands.join(' ').toStdString();
    check();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString() << "\n" << LogLines().join('\n').toStdString();
    FormKeypad->Timer1Timer();
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(FormKeypad->PartitionLamps[p][1]->Brush().Color() == clGreen, p == c.armed) << p;
    EXPECT_TRUE(shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Delays, OnlineRsLate, ::testing::ValuesIn([] {
    std::vector<RsLateCase> v;
    for (int ms : {500, 1000, 2500, 4000})
        for (int p = 0; p < 4; ++p) v.push_back({ms, p});
    for (int p : {0, 2}) v.push_back({2500, p, 300});
    return v;
}()), [](const ::testing::TestParamInfo<RsLateCase> &i) {
    return "Late" + std::to_string(i.param.lateMs) + "msArmed" + std::string(1, char('A' + i.param.armed)) +
           (i.param.intervalMs != 1000 ? "PastGiveUp" : "");
});

// ---- the clock setting over a silent panel ---------------------------------

// Tak while the panel is silent: a request that goes out once the panel
// answers again: the clock went once, with the time of Tak; the panel that heard it
// set it, and its replies showing that time confirm it (before, it went again with
// the time of each send until a reply showed it). One still unconfirmed at the
// on-line time-out is dropped, and the user told.
TEST_F(OnlineRs, ClockSetWhileSilentGoesOnceAndIsConfirmedByTheClockItShows)
{
    QDateTime now(QDate(2026, 12, 13), QTime(23, 29, 50));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    Open();
    ASSERT_TRUE(WaitCommands(2));
    panel.Silent = true;
    QTimer::singleShot(0, [] { FormZegar->BitBtn1->Click(); });
    FormKeypad->BitBtn2Click();
    ASSERT_TRUE(ClockRequest.Pending);
    ASSERT_TRUE(Until([&] { return Count("WR.RTCK") >= 1; }, 4000)) << panel.Commands.join(' ').toStdString();
    EXPECT_EQ(panel.ClockBytes.left(2), QByteArray("\x23\x29", 2));
    now = QDateTime(QDate(2026, 12, 13), QTime(23, 30, 5));
    panel.Silent = false;
    ASSERT_TRUE(Until([&] { return !ClockRequest.Pending; }, 4000));
    EXPECT_EQ(Count("WR.RTCK"), 1);
    EXPECT_EQ(panel.ClockBytes, QByteArray("\x23\x29\x13\x12\x20\x26", 6).repeated(2));
    EXPECT_EQ(panel.Minute, 0x29);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OnlineRs, ClockSetUnansweredAtTheOnlineTimeoutIsDroppedAndSaid)
{
    Open();
    ASSERT_TRUE(WaitCommands(2));
    // The clock frames the program wrote: one written before the drop may reach the
    // stand-in only after it, on a busy machine.
    int written = 0;
    const auto conn = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        written += int(b.count("WR.RTCK"));
    });
    const auto disconnect = qScopeGuard([conn] { QObject::disconnect(conn); });
    panel.Silent = true;
    QTimer::singleShot(0, [] { FormZegar->BitBtn1->Click(); });
    FormKeypad->BitBtn2Click();
    ASSERT_TRUE(ClockRequest.Pending);
    for (int i = 0; i < 10 && ClockRequest.Pending; ++i) FormKeypad->Timer1Timer();
    EXPECT_FALSE(ClockRequest.Pending);
    ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Centrala alarmowa nie odpowiada.\nCentrala nie potwierdziła ustawienia zegara.")});
    // Answering again, the panel gets no late clock.
    const int sent = written;
    panel.Silent = false;
    const int n = panel.Commands.size();
    ASSERT_TRUE(Until([&] { return panel.Commands.size() >= n + 4 && OnlineState.PartitionStates == panel.PartitionStates; }, 5000));
    EXPECT_EQ(written, sent);
    EXPECT_EQ(Count("WR.RTCK"), sent);
}

// ---- the windows over a lost port and over a silent panel ------------------

namespace {
enum class OnlineWindow { Keypad, Troubles, Clock, EndDialog };
struct WindowCase {
    const char *name;
    OnlineWindow window;
};
class OnlineRsWindows : public OnlineRs, public ::testing::WithParamInterface<WindowCase> {
protected:
    QWidget *Window() const
    {
        switch (GetParam().window) {
        case OnlineWindow::Troubles: return FormAwarie;
        case OnlineWindow::Clock: return FormZegar;
        case OnlineWindow::EndDialog: return FormOnLnOff;
        default: return FormKeypad;
        }
    }
    // The window opened from the keypad; modal ones run body inside.
    void OpenWindow(const std::function<void()> &body)
    {
        switch (GetParam().window) {
        case OnlineWindow::Keypad:
            body();
            break;
        case OnlineWindow::Troubles:
            FormKeypad->BitBtn1Click();
            body();
            break;
        case OnlineWindow::Clock:
            QTimer::singleShot(0, body);
            FormKeypad->BitBtn2Click();
            break;
        case OnlineWindow::EndDialog:
            QTimer::singleShot(0, body);
            FormKeypad->BitBtn3Click();
            break;
        }
    }
};
}  // namespace

// The port lost under any on-line window: every one closes as the end of the
// communication closes them, before the loss is said once; nothing is left
// queued or polling.
TEST_P(OnlineRsWindows, PortLostClosesThemAllBeforeTheOneBox)
{
    Open();
    ASSERT_TRUE(WaitCommands(2));
    QList<bool> up;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        shown << t;
        up << (FormKeypad->isVisible() || FormAwarie->isVisible() || FormZegar->isVisible() || FormOnLnOff->isVisible());
        return int(T10Dlg::Yes);
    });
    bool closed = false;
    OpenWindow([&] {
        ASSERT_TRUE(Window()->isVisible());
        pty.CloseMaster();
        closed = Until([&] { return !Window()->isVisible(); }, 5000);
        if (!closed && Window() != FormKeypad && Window() != FormAwarie) static_cast<QDialog *>(Window())->reject();
    });
    EXPECT_TRUE(closed);
    ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown, QStringList{Tekst(txt::PortLostText).arg(QStringLiteral("Com2"))});
    EXPECT_EQ(up, QList<bool>{false});
    for (QWidget *w : {static_cast<QWidget *>(FormKeypad), static_cast<QWidget *>(FormAwarie),
                       static_cast<QWidget *>(FormZegar), static_cast<QWidget *>(FormOnLnOff)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_FALSE(ClockRequest.Pending);
    EXPECT_FALSE(Form1->TmrRsTout->isActive());
}

// A panel silent for the on-line time-out: the keypad and the trouble list
// say that the panel does not answer; a clock setting is dropped with a box.
// Answering again, the keypad's caption loses the text.
// (The end dialog is left out: it waits for the user, not for the panel.)
namespace {
class OnlineRsSilent : public OnlineRsWindows {};
}  // namespace

TEST_P(OnlineRsSilent, SilentPanelIsSaidAtTheOnlineTimeout)
{
    const OnlineWindow w = GetParam().window;
    const QString silent = QStringLiteral("Centrala alarmowa nie odpowiada.");
    Open();
    ASSERT_TRUE(WaitCommands(2));
    panel.Silent = true;
    OpenWindow([&] {
        if (w == OnlineWindow::Clock) FormZegar->BitBtn1->Click();
    });
    // One tick short of the time-out nothing is said.
    for (int i = 0; i < 9; ++i) FormKeypad->Timer1Timer();
    EXPECT_FALSE(FormKeypad->windowTitle().endsWith(silent));
    if (w == OnlineWindow::Troubles) {
        EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Czekam na dane z centrali..."));
    }
    if (w == OnlineWindow::Clock) {
        EXPECT_TRUE(ClockRequest.Pending);
    }
    FormKeypad->Timer1Timer();
    EXPECT_TRUE(FormKeypad->windowTitle().endsWith(silent)) << FormKeypad->windowTitle().toStdString();
    if (w == OnlineWindow::Troubles) {
        EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Czekam na dane z centrali...\n") + silent);
        EXPECT_EQ(FormAwarie->LinesColor, clBlack);
    }
    if (w == OnlineWindow::Clock) {
        EXPECT_FALSE(ClockRequest.Pending);
        ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
        EXPECT_EQ(shown, QStringList{silent + QStringLiteral("\nCentrala nie potwierdziła ustawienia zegara.")});
    } else {
        EXPECT_TRUE(shown.isEmpty());
    }
    panel.Troubles = 0x0080;
    panel.Silent = false;
    ASSERT_TRUE(Until([&] { return FormKeypad->AliveTicks() > 0 && !FormKeypad->windowTitle().endsWith(silent); }, 8000))
        << FormKeypad->windowTitle().toStdString();
    if (w == OnlineWindow::Troubles) {
        ASSERT_TRUE(Until([&] { return FormAwarie->LinesColor == clRed; }, 8000));
        EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Awaria zasilania AC"));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, OnlineRsWindows,
                         ::testing::Values(WindowCase{"Keypad", OnlineWindow::Keypad}, WindowCase{"Troubles", OnlineWindow::Troubles},
                                           WindowCase{"Clock", OnlineWindow::Clock}, WindowCase{"EndDialog", OnlineWindow::EndDialog}),
                         [](const ::testing::TestParamInfo<WindowCase> &i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Windows, OnlineRsSilent,
                         ::testing::Values(WindowCase{"Keypad", OnlineWindow::Keypad}, WindowCase{"Troubles", OnlineWindow::Troubles},
                                           WindowCase{"Clock", OnlineWindow::Clock}),
                         [](const ::testing::TestParamInfo<WindowCase> &i) { return std::string(i.param.name); });

// The trouble list opened while the keypad already says the panel is silent says so at once
// (no wait of its own); answering again, the troubles replace it. (The KV-5 and KV-6
// keypads open the same list through the same keypad base: left out here.)
TEST_F(OnlineRs, TroublesOpenedOnASilentPanelSayItAtOnce)
{
    const QString silent = QStringLiteral("Centrala alarmowa nie odpowiada.");
    Open();
    ASSERT_TRUE(WaitCommands(2));
    panel.Silent = true;
    for (int i = 0; i < 10 && !FormKeypad->PanelSilent(); ++i) FormKeypad->Timer1Timer();
    ASSERT_TRUE(FormKeypad->PanelSilent());
    FormKeypad->BitBtn1Click();
    ASSERT_TRUE(FormAwarie->isVisible());
    EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Czekam na dane z centrali...\n") + silent);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    panel.Troubles = 0x0080;
    panel.Silent = false;
    ASSERT_TRUE(Until([&] { return FormAwarie->LinesColor == clRed; }, 8000)) << FormAwarie->M1->toPlainText().toStdString();
    FormAwarie->hide();
}

// ---- a key press reaches the panel once ------------------------------------

// One click on a keypad key while the panel's replies come later than the
// response interval: the time-out asks the same partition again without the key
// (failed before: the key reached the panel 2 and 6 times). Left out: a key frame
// the panel refused ("NG."), which goes again (its own test above).
namespace {
struct RsKeyLateCase {
    int lateMs;
    int key;   // the button
    int code;  // its code
};
class OnlineRsKeyLate : public OnlineRs, public ::testing::WithParamInterface<RsKeyLateCase> {};
}  // namespace

TEST_P(OnlineRsKeyLate, OneClickReachesThePanelOnce)
{
    const RsKeyLateCase c = GetParam();
    Form1->RsTimeoutMs = 1000;
    Form1->TmrRsTout->setInterval(1000);
    Open();
    ASSERT_TRUE(WaitCommands(2));
    panel.ReplyDelayMs = c.lateMs;
    FormKeypad->KeyMouseDown(FormKeypad->Keys[c.key]);
    FormKeypad->KeyMouseUp(FormKeypad->Keys[c.key]);
    ASSERT_TRUE(Until([&] { return !panel.Keys.isEmpty(); }, 10000));
    // The time-outs and their asks while the replies stay late, then prompt replies again.
    const int from = panel.Commands.size();
    ASSERT_TRUE(Until([&] { return panel.Commands.size() >= from + 4; }, 6 * c.lateMs + 10000));
    panel.ReplyDelayMs = 0;
    const int prompt = panel.Commands.size();
    ASSERT_TRUE(Until([&] { return panel.Commands.size() >= prompt + 8; }, 4 * c.lateMs + 10000));
    ASSERT_EQ(panel.Keys.size(), 1) << panel.Commands.join(' ').toStdString();
    EXPECT_EQ(panel.Keys[0].code, c.code);
    EXPECT_EQ(panel.Keys[0].partition, OnlineState.KeypadPartition);
    EXPECT_TRUE(shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Delays, OnlineRsKeyLate, ::testing::Values(
    RsKeyLateCase{1250, 5, 6}, RsKeyLateCase{2000, 5, 6}, RsKeyLateCase{1250, 10, KeyHash}, RsKeyLateCase{2000, 11, KeyStar}),
    [](const ::testing::TestParamInfo<RsKeyLateCase> &i) {
        return "Late" + std::to_string(i.param.lateMs) + "msKey" + std::to_string(i.param.key);
    });

// ---- line chaos ------------------------------------------------------------

// Seeded rounds of line faults on the on-line poll with key presses (each in its
// partition) and the clock, through the keypad and clock windows: every round
// ends (keys sent or given up, the clock confirmed or said); no key press and no
// clock setting reaches the panel twice; no partition ever shows another's state;
// a clock left unconfirmed is said and one confirmed is the panel's; on a clean
// line one cycle shows the panel's states. Faults: replies late, doubled, never
// sent, and requests lost whole. Left out: faults that change a state reply's
// bytes (cut, lost, flipped, inserted bytes, noise), which it has no check for.
namespace {
class OnlineRsChaos : public OnlineRs {
protected:
    TLineChaos chaos{pty};
};
}  // namespace

// A state reply carries no check: its clock bytes (BCD hour and minute) are the only form
// to check. One whose hour or minute its form forbids (a flipped bit) is dropped, the same
// partition asked again; the lamps and the clock never show it. (Left out: a flip in the
// state's other bytes, which the format cannot tell.)
TEST_F(OnlineRsChaos, AStateReplyWithAClockByteItsFormForbidsIsNeverTaken)
{
    chaos.Begin(7, {});
    chaos.Arm(3, {TChaosKind::Flip, 9, 0, 0xA0});   // hour 0x12 -> 0xB2
    chaos.Arm(6, {TChaosKind::Flip, 10, 0, 0xA0});  // minute 0x34 -> 0x94
    QList<std::array<std::uint8_t, 2>> clocks;
    panel.OnCommand = [&](const QString &) { clocks << OnlineState.PanelClock; };
    Open();
    ASSERT_TRUE(WaitCommands(12, 20000));
    clocks << OnlineState.PanelClock;
    for (const auto &c : clocks) EXPECT_TRUE((c[0] == 0x12 && c[1] == 0x34) || (c[0] == 0 && c[1] == 0)) << int(c[0]) << ":" << int(c[1]);
    const QString log = LogLines().join('\n');
    EXPECT_EQ(LogLines().filter(QRegularExpression("ON\\.LN.: a damaged answer dropped")).size(), 2) << log.toStdString();
    EXPECT_EQ(LogLines().filter(QStringLiteral(" again")).size(), 2) << log.toStdString();
}

TEST_F(OnlineRsChaos, KeysAndTheClockReachThePanelOnceAndEveryStateItsOwnPartition)
{
    // The interval shortened (the doubled replies of the fault layer come within it).
    const int interval = 600;
    Form1->RsTimeoutMs = interval;
    Form1->TmrRsTout->setInterval(interval);
    for (int p = 0; p < 4; ++p) PanelImage[pv::we_strefy0.a + 2 * p] = 1;  // all four in use
    QDateTime now(QDate(2026, 12, 13), QTime(10, 20, 5));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    chaos.SetSpecials({QByteArray("\x01", 1), QByteArray("\x01OK.PCF", 7), QByteArray("\x01NG.", 4), "\r"});
    const QList<TChaosKind> kinds = {TChaosKind::Late, TChaosKind::Twice, TChaosKind::Silence, TChaosKind::ReqDrop};
    Open();
    // The states of the round before: the panel keeps being polled while a round's states
    // are set, so a reply built before that (on its way, or late) still shows them. Each
    // partition's states carry its number (high nibble), so another's is never one of them.
    std::array<std::uint8_t, 4> previous{};
    // A fixed row found by a soak: a key poll's reply late past the interval and the key-less
    // resend's reply late again; the next partition was asked one interval after the first came.
    for (const uint64_t seed : ChaosSeeds({1, 2, 3, 6153886720593572224ull})) {
        std::mt19937_64 rng(seed);
        std::array<std::uint8_t, 4> states{};
        for (int p = 0; p < 4; ++p) states[p] = std::uint8_t(0x10 * (p + 1) + (rng() % 16));
        panel.PartitionStates = states;
        panel.Hour = 0x08;
        panel.Minute = 0x00;
        panel.Keys.clear();
        const int clocksBefore = Count("WR.RTCK");
        QStringList wrong;
        const auto check = [&] {
            for (int p = 0; p < 4; ++p)
                if (OnlineState.PartitionStates[p] != 0 && OnlineState.PartitionStates[p] != states[p] &&
                    OnlineState.PartitionStates[p] == previous[p] && std::getenv("T10_CHAOS_ROUNDS"))
                    std::printf("partition %d shows the state of the round before\n", p);
                else if (OnlineState.PartitionStates[p] != 0 && OnlineState.PartitionStates[p] != states[p] &&
                    OnlineState.PartitionStates[p] != previous[p])
                    wrong << QStringLiteral("partition %1 shows %2").arg(p).arg(OnlineState.PartitionStates[p], 2, 16);
        };
        panel.OnCommand = [&](const QString &) { check(); };
        OnlineState.PartitionStates = {};
        shown.clear();
        {
            const TChaosRates rates = TChaosRates::Pick(seed, kinds, 0.3, 2 * interval);
            TChaosRound round(chaos, seed, rates);
            // Key presses, each in a partition of the seed's choosing.
            QList<std::pair<int, int>> typed;
            const int keys = 1 + int(rng() % 3);
            for (int k = 0; k < keys; ++k) {
                const int p = int(rng() % 4), digit = int(rng() % 10);
                FormKeypad->SpeedButton1Click(FormKeypad->SpeedButtons[p]);
                Type(QString::number(digit));
                typed.append({p, digit});
                // A key waits in its partition's queue while the keypad shows it.
                Until([&] { return OnlineState.KeyQueues[p].isEmpty(); }, 10000);
                Until([] { return false; }, int(rng() % 400));
            }
            const bool clock = rng() % 2 == 0;
            if (clock) {
                QTimer::singleShot(0, [] { FormZegar->BitBtn1->Click(); });
                FormKeypad->BitBtn2Click();
            }
            // (1) It ends: every key sent or given up, the clock confirmed or said.
            const auto ended = [&] {
                for (const QByteArray &q : OnlineState.KeyQueues)
                    if (!q.isEmpty()) return false;
                return RsKeyFrame.isEmpty() && !ClockRequest.Pending;
            };
            ASSERT_TRUE(Until(ended, 30000)) << LogLines().join('\n').toStdString();
            chaos.Quiet();
            Until([&] { return chaos.Idle(); }, 5000);
            Until([] { return false; }, 4 * interval);
            // (4) Nothing the user did reaches the panel twice.
            QList<std::pair<int, int>> got;
            for (const auto &k : panel.Keys) got.append({k.partition, k.code});
            for (const auto &k : got) EXPECT_LE(got.count(k), typed.count(k)) << k.first << " " << k.second;
            EXPECT_LE(Count("WR.RTCK") - clocksBefore, clock ? 1 : 0);
            // (3) A clock setting said unconfirmed, or the panel's.
            const QString notConfirmed = QStringLiteral("Centrala nie potwierdziła ustawienia zegara.");
            const bool said = shown.join(QLatin1Char('\n')).contains(notConfirmed);
            if (clock && !said) {
                EXPECT_EQ(panel.Hour, 0x10);
                EXPECT_TRUE(panel.Minute == 0x20 || panel.Minute == 0x21) << int(panel.Minute);
            }
            if (!clock) {
                EXPECT_FALSE(said);
            }
            check();
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString() << "\n" << LogLines().join('\n').toStdString();
        }
        if (HasFailure()) return;
        // (5) On a clean line, one cycle shows the panel's states.
        ASSERT_TRUE(Until([&] { return OnlineState.PartitionStates == states; }, 10000)) << "seed " << seed;
        previous = states;
        if (std::getenv("T10_CHAOS_ROUNDS")) std::printf("chaos round done: seed %llu\n", static_cast<unsigned long long>(seed));
    }
}
