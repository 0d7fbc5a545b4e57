// The KV-10 and KV-6 on-line mode over a panel session: through the real
// On-line command, the keypad windows, the modem session window and the port
// component against the Hayes modem and panel stand-ins on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitOLModem.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitZegar.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/Benchmark.h"
#include "tests/devices/AtModem.h"
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/LineChaos.h"
#include <random>
#include "tests/devices/PanelSession.h"
#include "tests/comm/OnlineFixture.h"
#include "tests/comm/SessionFixture.h"
#include "tests/devices/Pty.h"
#include "tests/common/Shots.h"

namespace {
class OnlineSession : public SessionTest {
protected:
    void SetUp() override
    {
        StartUp("Com4");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        ShortModem();
        FormModProc->Times.KeepAliveIdle = 60000;
        Form1->Tag = 0;
    }
    void Prepare(int type)
    {
        ASSERT_TRUE(SelectPanelType(type));
        panel.Type = type;
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = 0;
        const QByteArray id = QByteArray::fromHex("123456"), pwd = QByteArray::fromHex("9ABCDE");
        for (int i = 0; i < 3; ++i) {
            PanelImage[pv::has_cent.a + i] = PanelImageRef[pv::has_cent.a + i] = std::uint8_t(id[i]);
            PanelImage[pv::has_komp.a + i] = PanelImageRef[pv::has_komp.a + i] = std::uint8_t(pwd[i]);
        }
        PanelImage[pv::typ_czujnik.a] = 1;  // input 1 in use
        PanelImage[pv::we_strefy0.a] = 1;   // partition A in use
        PanelPhone = "0D12";
    }
    void Connected()
    {
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); }, 20000));
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 5000)) << Log().toStdString();
        panel.Reset();
        panel.Commands.clear();
        Form1->TmrRsTout->setInterval(250);
    }
    void Open()
    {
        Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
        ASSERT_TRUE(IsKv6(DeviceType) ? FormKeypad6->isVisible() : FormKeypad->isVisible());
    }
    bool WaitPolls(int n, int ms = 6000)
    {
        return Until([&] { return panel.OnlinePolls.size() >= n; }, ms);
    }
    // Waits until the n-th on-line frame has been answered and taken.
    bool WaitTaken(int n, int ms = 6000) { return WaitPolls(n + 1, ms); }
    QList<int> Partitions(int from, int count, std::uint8_t cmd = 'Y') const
    {
        QList<int> l;
        for (int i = from; i < panel.OnlinePolls.size() && l.size() < count; ++i)
            if (panel.OnlinePolls[i].Command == cmd) l << panel.OnlinePolls[i].Partition;
        return l;
    }
    QString Log() const { return LogLines().join('\n'); }
    void Type(QWidget *w, const QString &text) { TypeKeys(w, text); }

    TAtModem modem{pty, &panel};
};
}  // namespace

TEST_F(OnlineSession, Kv10PollsCycleAKeyStaysTwoPollsAndTheLampsFollow)
{
    Prepare(6);
    panel.OnlineInputs[0] = 0x80;
    panel.OnlineOutputs[0] = 0x10;
    panel.OnlinePartitionStates = {0x40, 0x00, 0x80, 0x02};
    panel.OnlineLedBytes[0] = {0x81, 0x21, 0x00, 0x00};  // partition A: LED 1 blinks over its light, its LED on
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(6)) << Log().toStdString();
    EXPECT_EQ(Partitions(0, 6), (QList<int>{1, 2, 3, 0, 1, 2}));
    for (const auto &p : panel.OnlinePolls) EXPECT_EQ(p.Key, 0xFF);
    EXPECT_EQ(panel.WrongPasswords, 0);
    EXPECT_EQ(OnlineState.PartitionStates, panel.OnlinePartitionStates);
    EXPECT_EQ(OnlineState.InputStates[1], 0x80);
    EXPECT_EQ(OnlineState.PartitionBytes[1][0], 0x81);
    EXPECT_EQ(FormKeypad->Leds.Input[0], 0x0F);  // OnlineState.KeypadPartition is A
    EXPECT_EQ(FormKeypad->Leds.Partition[0], 0xFF);
    EXPECT_TRUE(FormKeypad->windowTitle().endsWith(QLatin1String("12:34")));
    EXPECT_GT(FormKeypad->AliveTicks(), 10);  // 30 on the modem link
    EXPECT_EQ(FormKeypad->SG1->Cells(1, 0), BitsToText(0x80, 8));
    EXPECT_EQ(FormKeypad->SG1->Cells(2, 0), BitsToText(0x10, 8));
    FormKeypad->Timer1Timer();
    EXPECT_EQ(FormKeypad->InputLamps[0][1]->Brush().Color(), clLime);
    EXPECT_EQ(FormKeypad->PartitionLamps[0][1]->Brush().Color(), clGreen);
    EXPECT_EQ(FormKeypad->OutputLamps[0]->Brush().Color(), clRed);
    // Only the partition is logged: each poll carries the computer password.
    for (const QString &l : LogLines())
        if (l.startsWith(QLatin1String("ON LINE"))) {
            EXPECT_EQ(l.size(), 11) << l.toStdString();
        }

    // A key for partition B goes in a poll for B; the next two polls stay on B.
    Type(FormKeypad, "b5");
    ASSERT_TRUE(Until([&] {
        for (const auto &p : panel.OnlinePolls)
            if (p.Key == 5) return true;
        return false;
    }));
    int at = 0;
    while (panel.OnlinePolls[at].Key != 5) ++at;
    ASSERT_TRUE(WaitPolls(at + 5));
    EXPECT_EQ(panel.OnlinePolls[at].Partition, 1);
    EXPECT_EQ(Partitions(at, 5), (QList<int>{1, 1, 1, 2, 3}));
    int keys = 0;
    for (const auto &p : panel.OnlinePolls) keys += p.Key != 0xFF;
    EXPECT_EQ(keys, 1);

    // Silence: the response timer keeps polling, the lamps grey out, the
    // partition lamps keep the last states.
    panel.Silent = true;
    const int before = panel.OnlinePolls.size();
    ASSERT_TRUE(WaitPolls(before + 2));
    TickUntilDead(FormKeypad);
    ExpectKv10DeadLamps();
    EXPECT_EQ(CommState, modem_online_);
    EXPECT_TRUE(shown.isEmpty());
}

// A key frame goes once: an "NG" header carries no check (noise or a late one reads
// the same), and one whose answer never came may have been taken; the next poll
// carries none.
TEST_F(OnlineSession, KeyFrameNeverGoesAgainAfterAnNgNorAfterATimeOut)
{
    Prepare(6);
    bool armed = false;
    int lostAt = -1;
    panel.OnOnline = [&](int k, const TPanelSession::TOnlinePoll &p) {
        if (p.Key == 0xFF || armed) return;
        armed = true;
        panel.OnlineNgAt << k;          // the key's frame is refused,
        panel.OnlineSilentAt << k + 1;  // the next poll's answer is lost
        lostAt = k + 1;
    };
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(2));
    FormKeypad->KeyMouseDown(FormKeypad->Keys[10]);  // "#"
    FormKeypad->KeyMouseUp(FormKeypad->Keys[10]);
    ASSERT_TRUE(Until([&] { return lostAt >= 0 && panel.OnlinePolls.size() > lostAt + 1; }, 8000)) << Log().toStdString();
    Type(FormKeypad, "7");
    ASSERT_TRUE(Until([&] {
        for (const auto &p : panel.OnlinePolls)
            if (p.Key == 7) return true;
        return false;
    }, 8000)) << Log().toStdString();
    ASSERT_TRUE(WaitTaken(panel.OnlinePolls.size() + 2));
    QList<QByteArray> hash;
    QList<int> order;
    for (const auto &p : panel.OnlinePolls)
        if (p.Key != 0xFF) {
            order << p.Key;
            if (p.Key == KeyHash) hash << p.Frame;
        }
    // "#" once (refused, not sent again), then "7" once.
    EXPECT_EQ(order, (QList<int>{KeyHash, 7}));
    EXPECT_EQ(hash.size(), 1);
    EXPECT_TRUE(ModemKeyFrame.isEmpty());
    EXPECT_TRUE(Log().contains("ON LINE - klawisz bez odpowiedzi, nie powtórzono")) << Log().toStdString();

    // A key whose answer never came is sent once, and not on the next opening either.
    panel.Silent = true;
    Type(FormKeypad, "3");
    auto threes = [&] {
        int n = 0;
        for (const auto &p : panel.OnlinePolls) n += p.Key == 3;
        return n;
    };
    ASSERT_TRUE(Until([&] { return threes() >= 1; }));
    const int after = int(panel.OnlinePolls.size());
    ASSERT_TRUE(Until([&] { return int(panel.OnlinePolls.size()) >= after + 2; }, 8000));
    EXPECT_EQ(threes(), 1);
    FormKeypad->BitBtn3Click();
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_TRUE(FormModProc->isVisible());
    EXPECT_TRUE(ModemKeyFrame.isEmpty());
    panel.Silent = false;
    Open();
    ASSERT_TRUE(WaitTaken(panel.OnlinePolls.size() + 2));
    EXPECT_EQ(threes(), 1);
}

TEST_F(OnlineSession, RefusedRepliesChangeNothingAndThePollsGoOn)
{
    Prepare(6);
    panel.OnOnline = [&](int k, const TPanelSession::TOnlinePoll &) {
        if (k == 3) {
            panel.OnlineSpoilCopyAt << k;
            panel.OnlineInputs[1] = 0x40;
        }
        if (k == 4) panel.OnlineBadPartitionAt << k;
        if (k == 5) panel.OnlineInputs[1] = 0;
    };
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(3));
    EXPECT_EQ(OnlineState.InputStates[2], 0);
    ASSERT_TRUE(WaitTaken(6));
    EXPECT_EQ(OnlineState.InputStates[2], 0);  // the spoilt reply's state never came through
    EXPECT_EQ(OnlineState.PartitionStates, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(CommState, modem_online_);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OnlineSession, TroubleListAndClockByTheirOwnFrames)
{
    Prepare(6);
    panel.TroubleWord = 0x0081;
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(2));
    FormKeypad->BitBtn1Click();
    ASSERT_TRUE(FormAwarie->isVisible());
    ASSERT_TRUE(Until([&] { return FormAwarie->LinesColor == clRed; }));
    EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Nienaładowany akumulator\nAwaria zasilania AC"));
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_GE(FormAwarie->RefreshCountdown, 14);  // 15 from the reply; a tick may have passed since
    EXPECT_EQ(Partitions(0, 10, 'i').size(), 1);

    // The clock by 0x96, sent once: its reply confirms it.
    QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 41));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    QTimer::singleShot(30, [] { FormZegar->BitBtn1->Click(); });
    FormKeypad->BitBtn2Click();
    ASSERT_TRUE(ClockRequest.Pending);
    ASSERT_TRUE(Until([&] { return !ClockRequest.Pending; }));
    EXPECT_EQ(panel.ClockBytes, QByteArray("\x09\x05\x14\x12\x20\x26", 6).repeated(2));
    EXPECT_EQ(OnlineState.PanelClock, (std::array<std::uint8_t, 2>{0x09, 0x05}));
    EXPECT_TRUE(FormKeypad->windowTitle().endsWith(QLatin1String("09:05")));
    ASSERT_TRUE(WaitTaken(panel.OnlinePolls.size() + 1));
    EXPECT_EQ(Partitions(0, 100, 0x96).size(), 1);
    EXPECT_EQ(Partitions(0, 100, 'i').size(), 1);
    EXPECT_EQ(panel.ClockHour, 0x09);  // later state replies show the new clock
    EXPECT_TRUE(FormKeypad->windowTitle().endsWith(QLatin1String("09:05")));

    // Both pending at once: the clock goes first, then the trouble request.
    int armedAt = -1;
    panel.OnOnline = [&](int k, const TPanelSession::TOnlinePoll &) {
        if (armedAt >= 0) return;
        armedAt = k;
        ClockRequest.Pending = TroubleRequest.Pending = true;
    };
    ASSERT_TRUE(Until([&] { return armedAt >= 0 && !ClockRequest.Pending && !TroubleRequest.Pending; }));
    ASSERT_GT(panel.OnlinePolls.size(), armedAt + 2);
    EXPECT_EQ(panel.OnlinePolls[armedAt + 1].Command, 0x96);
    EXPECT_EQ(panel.OnlinePolls[armedAt + 2].Command, 'i');

    // A suspended session takes no request along to the next one.
    ClockRequest.Pending = TroubleRequest.Pending = true;
    FormModProc->BitBtnSuspClick();
    ASSERT_TRUE(Until([] { return !ClockRequest.Pending; }));
    EXPECT_TRUE(panel.Commands.contains(QStringLiteral("&")));
    EXPECT_FALSE(ClockRequest.Pending);
    EXPECT_FALSE(TroubleRequest.Pending);
}

TEST_F(OnlineSession, Kv6AlternatesItsPartitionsSwapsInServiceAndDarkensOnSilence)
{
    Prepare(100);
    panel.OnlineInputs[0] = 0x80;
    panel.OnlineOutputs[0] = 0x08;  // on (bit 3 on a KV-6)
    panel.OnlineOutputs[1] = 0x10;  // bit 4 means nothing here
    panel.OnlinePartitionStates = {0x40, 0x08, 0x00, 0x00};
    for (auto &b : panel.OnlineLedBytes) b = {0x00, 0xC0, 0x00, 0x40};  // service + trouble, LED 11 reported
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(5)) << Log().toStdString();
    // The first reply's poll still asks for the first partition's other one.
    EXPECT_EQ(Partitions(0, 5), (QList<int>{1, 1, 0, 1, 0}));
    EXPECT_EQ(OnlineState.PartitionStates[0], 0x40);
    EXPECT_EQ(OnlineState.PartitionStates[1], 0x08);
    TFormkeypad6 *w = FormKeypad6;
    EXPECT_TRUE(w->LabelServis->isVisible());
    EXPECT_EQ(w->Patterns.Led[8], 0xFF);  // LED 11's light on LED 9
    EXPECT_EQ(w->Patterns.Led[10], 0);
    EXPECT_EQ(w->Patterns.Aw, 0xF0);
    EXPECT_EQ(w->Patterns.Za, 0x33);
    EXPECT_EQ(w->Patterns.Tel, 0xCC);
    EXPECT_GT(w->AliveTicks(), 10);
    EXPECT_EQ(w->SG1->Cells(1, 0), BitsToText(0x80, 8));
    w->Phase = 0x01;
    w->TimerLEDTimer();  // phase 128
    EXPECT_EQ(w->Leds[8]->Brush().Color(), clLime);
    EXPECT_EQ(w->LedAw->Brush().Color(), clYellow);
    EXPECT_EQ(w->LedTel->Brush().Color(), clRed);
    EXPECT_EQ(w->LedZa->Brush().Color(), w->Panel2->Color());
    w->Timer1Timer();
    EXPECT_EQ(w->InputLamps[0][1]->Brush().Color(), clLime);
    EXPECT_EQ(w->PartitionLamps[0][0]->Brush().Color(), clAqua);
    EXPECT_EQ(w->PartitionLamps[0][1]->Brush().Color(), clGreen);
    EXPECT_EQ(w->OutputLamps[0]->Brush().Color(), clRed);
    EXPECT_EQ(w->SW[0]->text(), QStringLiteral("włączone"));
    EXPECT_EQ(w->OutputLamps[1]->Brush().Color(), clGreen);
    KeepShot(w, QStringLiteral("kv6_keypad.png"));
    w->Button2Click();
    EXPECT_EQ(w->width(), 200);
    w->Button2Click();
    EXPECT_EQ(w->width(), w->FullWidth);
    EXPECT_GE(w->FullWidth, 519);
    w->FormDblClick();
    EXPECT_EQ(w->height(), 580);
    KeepShot(w, QStringLiteral("kv6_keypad_details.png"));
    w->FormDblClick();

    // Keys of the KV-6 keypad: its own queue, ten at most.
    Type(w, "12");
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &del);
    ASSERT_TRUE(Until([&] {
        int n = 0;
        for (const auto &p : panel.OnlinePolls) n += p.Key != 0xFF;
        return n >= 3;
    }));
    QList<int> keys;
    for (const auto &p : panel.OnlinePolls)
        if (p.Key != 0xFF) keys << p.Key;
    EXPECT_EQ(keys, (QList<int>{1, 2, KeyStar}));

    // Silence: every lamp goes dark, partitions too.
    panel.Silent = true;
    const int before = panel.OnlinePolls.size();
    ASSERT_TRUE(WaitPolls(before + 2));
    TickUntilDead(w);
    EXPECT_EQ(w->InputLamps[0][1]->Brush().Color(), clBtnFace);
    EXPECT_EQ(w->PartitionLamps[0][0]->Brush().Color(), clBtnFace);
    EXPECT_EQ(w->PartitionLamps[0][1]->Brush().Color(), clBtnFace);
    EXPECT_EQ(w->OutputLamps[0]->Brush().Color(), clBtnFace);

    // Closing returns to the session's ready state and drops the requests.
    TroubleRequest.Pending = true;
    w->BitBtn3Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_TRUE(FormModProc->isVisible());
}

// Reported, not asserted: the poll cycle with the program's own pauses and a
// stand-in whose answer takes the line time of poll and reply at 2400 bit/s.
TEST_F(OnlineSession, BenchmarkPollCycle)
{
    T10_BENCHMARK_ONLY();
    Prepare(6);
    Connected();
    SerialPort->SetWriterPauses(50, 300);
    Form1->TmrRsTout->setInterval(5000);  // no poll goes by the timer
    constexpr int Baud = 2400;
    panel.Output = [this](const QList<QByteArray> &pieces) {
        QByteArray all;
        for (const QByteArray &p : pieces) all += p;
        const int ms = (21 + int(all.size())) * 10 * 1000 / Baud;
        QTimer::singleShot(ms, &pty, [this, all] { pty.Write(all); });
    };
    Open();
    ASSERT_TRUE(WaitTaken(2, 10000));
    const double per = MsPerPoll([&] { return int(panel.OnlinePolls.size()); }, 6);
    ASSERT_GT(per, 0);
    const double line = (21 + 44 + 2) * 10 * 1000.0 / Baud + 350;
    std::printf("[ BENCH    ] modem on-line poll cycle: %.0f ms per poll; line time and pauses %.0f ms\n", per, line);
    RecordProperty("ms_per_poll", int(per));
}

// A late start, end or suspension reply (a command answered twice) or a keep-alive's answer in
// the batch of a poll's reply: the polls go on without a time-out, the session stands.
TEST_F(OnlineSession, LateSessionRepliesLeaveTheOnlineModeRunning)
{
    Prepare(6);
    Connected();
    LogClear();
    panel.LateSessionAt = {{2, "ST"}, {4, "A"}, {6, "&"}, {8, "AA"}};
    Open();
    ASSERT_TRUE(WaitTaken(10)) << Log().toStdString();
    ExpectOnlineWentOn({"ST", "A", "&"});
    EXPECT_TRUE(FormKeypad->isVisible());
}

// The KV-10 and KV-6 on-line windows in a session over a lost port and over a
// silent panel (the on-line time-out of a session is 30 ticks).
namespace {
struct SessionWindowCase {
    int type;
    OnlineWindowKind window;
    LineFault fault;
};
class OnlineSessionWindows : public OnlineSession, public ::testing::WithParamInterface<SessionWindowCase> {};
}  // namespace

TEST_P(OnlineSessionWindows, LostPortClosesThemSilentPanelIsSaid)
{
    const SessionWindowCase c = GetParam();
    Prepare(c.type);
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(2));
    TKeypadWindow *kp = IsKv6(DeviceType) ? static_cast<TKeypadWindow *>(FormKeypad6) : FormKeypad;
    CheckOnlineWindowFault(kp, c.window, c.fault, pty, QStringLiteral("Com4"), shown, 30, [&] { panel.Silent = true; });
    if (c.fault == LineFault::Silent) {
        panel.Silent = false;
        ASSERT_TRUE(Until([&] { return kp->AliveTicks() > 0; }, 8000));
        EXPECT_FALSE(kp->windowTitle().endsWith(QStringLiteral("Centrala alarmowa nie odpowiada.")));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, OnlineSessionWindows, ::testing::ValuesIn([] {
    std::vector<SessionWindowCase> v;
    for (int type : {6, 100})
        for (auto w : {OnlineWindowKind::Keypad, OnlineWindowKind::Troubles, OnlineWindowKind::Clock})
            for (auto f : {LineFault::PortLost, LineFault::Silent}) v.push_back({type, w, f});
    return v;
}()), [](const ::testing::TestParamInfo<SessionWindowCase> &i) {
    return std::string(i.param.type == 6 ? "Kv10" : "Kv6") + OnlineWindowName(i.param.window) +
           (i.param.fault == LineFault::PortLost ? "PortLost" : "Silent");
});

// Every on-line request kind x a fault of its answer, end to end: the answer counts
// only whole, well formed and confirming what was asked (the partition the state
// reply names); a key and the clock go once, their recovery is a poll of the same
// partition without them; a partition's state is never shown under another.
// Left out: a byte inserted or flipped among the states after the clock bytes (the
// reply carries no check over them), the trouble request (asked again as it stands).
// Failed before: State x LatePast, Cut, Forbidden, GivenUp; Key x Forbidden (KV-10),
// LatePast and GivenUp (KV-6); Clock x LatePast, Cut, Forbidden, Other, GivenUp.
namespace {
enum class OlKind { State, Key, Clock };
enum class OlFault { LateWithin, LatePast, Doubled, Cut, Forbidden, Other, GivenUp };
struct OlCase {
    int type;
    OlKind kind;
    OlFault fault;
};
class OnlineAnswers : public OnlineSession, public ::testing::WithParamInterface<OlCase> {};

const char *OlKindName(OlKind k) { return k == OlKind::State ? "State" : k == OlKind::Key ? "Key" : "Clock"; }
const char *OlFaultName(OlFault f)
{
    switch (f) {
    case OlFault::LateWithin: return "LateWithin";
    case OlFault::LatePast: return "LatePast";
    case OlFault::Doubled: return "Doubled";
    case OlFault::Cut: return "Cut";
    case OlFault::Forbidden: return "Forbidden";
    case OlFault::Other: return "Other";
    case OlFault::GivenUp: return "GivenUp";
    }
    return "";
}
}  // namespace

TEST_P(OnlineAnswers, CountOnlyWholeConfirmingAndKeyAndClockGoOnce)
{
    const OlCase c = GetParam();
    Prepare(c.type);
    const bool kv6 = IsKv6(c.type);
    panel.OnlinePartitionStates = kv6 ? std::array<std::uint8_t, 4>{0x40, 0x08, 0, 0}
                                      : std::array<std::uint8_t, 4>{0x40, 0x08, 0x80, 0x02};
    Connected();
    // The interval is 250 ms: late within it by 100 ms, past it by 400 ms.
    const auto out = panel.Output;
    int target = -1, release = -1;
    bool armed = false;
    std::uint8_t cmd = 0;
    QByteArray lastState, held;
    int due = 0, lateAt = -1;  // late answers not yet sent; the polls sent when the last went out
    QObject late;              // a late answer still due when the test ends is never sent
    panel.OnOnline = [&](int k, const TPanelSession::TOnlinePoll &p) {
        cmd = p.Command;
        if (k == release && !held.isEmpty()) {
            out({held});  // the answer of the request given up
            lateAt = int(panel.OnlinePolls.size());
        }
        if (armed || target >= 0) return;
        const bool hit = c.kind == OlKind::State ? (k >= 3 && p.Command == 'Y' && p.Key == 0xFF)
                         : c.kind == OlKind::Key ? p.Key != 0xFF
                                                 : p.Command == 0x96;
        if (!hit) return;
        target = k;
        armed = true;
        if (c.fault == OlFault::GivenUp) {
            for (int i = 1; i <= RsGiveUpResends; ++i) panel.OnlineSilentAt << k + i;
            release = k + RsGiveUpResends + 1;
        }
    };
    panel.Output = [&](const QList<QByteArray> &pieces) {
        QByteArray all;
        for (const QByteArray &p : pieces) all += p;
        if (!armed) {
            if (cmd == 'Y') lastState = all;
            out(pieces);
            return;
        }
        armed = false;
        switch (c.fault) {
        case OlFault::LateWithin:
        case OlFault::LatePast:
            ++due;
            QTimer::singleShot(c.fault == OlFault::LateWithin ? 100 : 400, &late, [&, out, all] {
                out({all});
                lateAt = int(panel.OnlinePolls.size());
                --due;
            });
            break;
        case OlFault::Doubled: out({all + all}); break;
        case OlFault::Cut: out({all.left(cmd == 'Y' ? 30 : 10)}); break;
        case OlFault::Forbidden: {
            // The hour is no BCD byte.
            const int n = cmd == 'Y' ? ModemStateReplySize : ModemClockReplySize;
            QByteArray r = all.left(n);
            panel.Modem(r, n - 1, 4);
            r[12] = char(0x3A);
            panel.Modem(r, n - 1, 4);
            out({r + all.mid(n)});
            break;
        }
        case OlFault::Other: out({lastState}); break;  // the frame before's answer again
        case OlFault::GivenUp: held = all; break;
        }
    };
    // Every partition's state shown is its own, and the clock shown one the panel held.
    QStringList wrong;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (int p = 0; p < (kv6 ? 2 : 4); ++p)
            if (OnlineState.PartitionStates[p] != 0 && OnlineState.PartitionStates[p] != panel.OnlinePartitionStates[p])
                wrong << QStringLiteral("partition %1 shows %2").arg(p).arg(OnlineState.PartitionStates[p]);
        const auto h = OnlineState.PanelClock[0];
        if (h != 0 && h != 0x12 && h != 0x09) wrong << QStringLiteral("clock %1").arg(h, 0, 16);
    });
    // What an earlier test's panel showed is no answer of this one.
    OnlineState.PanelClock = {};
    OnlineState.PartitionStates = {};
    watch.start();
    Open();
    TKeypadWindow *kp = kv6 ? static_cast<TKeypadWindow *>(FormKeypad6) : FormKeypad;
    ASSERT_TRUE(WaitTaken(2));
    QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 50));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    if (c.kind == OlKind::Key) {
        Type(kp, "5");
    } else if (c.kind == OlKind::Clock) {
        QTimer::singleShot(0, [] { FormZegar->BitBtn1->Click(); });
        kp->BitBtn2Click();
        ASSERT_TRUE(ClockRequest.Pending);
    }
    ASSERT_TRUE(Until([&] { return target >= 0; }, 8000)) << Log().toStdString();
    ASSERT_TRUE(WaitTaken(target + (c.fault == OlFault::GivenUp ? 12 : 8), 15000)) << Log().toStdString();
    // The late answer is in and a poll sent after it was answered: it has been handled.
    ASSERT_TRUE(Until([&] { return due == 0; }, 15000)) << Log().toStdString();
    ASSERT_TRUE(WaitTaken(std::max(lateAt, 0) + 1, 15000)) << Log().toStdString();
    watch.stop();
    const auto &polls = panel.OnlinePolls;
    const TPanelSession::TOnlinePoll asked = polls[target];
    if (c.fault == OlFault::LatePast || c.fault == OlFault::Cut || c.fault == OlFault::GivenUp) {
        // Not answered: the same partition is asked again (a key or the clock not with it).
        EXPECT_EQ(polls[target + 1].Command, c.kind == OlKind::State ? asked.Command : std::uint8_t('Y'));
        EXPECT_EQ(polls[target + 1].Partition, asked.Partition);
        EXPECT_EQ(polls[target + 1].Key, 0xFF);
    }
    int keys = 0, clocks = 0;
    for (const auto &p : polls) {
        keys += p.Key != 0xFF;
        clocks += p.Command == 0x96;
    }
    if (c.kind == OlKind::Key) {
        EXPECT_EQ(keys, 1);
        EXPECT_EQ(panel.KeysTaken, QList<int>{5});
    }
    if (c.kind == OlKind::Clock) {
        EXPECT_EQ(clocks, 1);
        // The clock went with the time of its sending and the panel took it: confirmed.
        EXPECT_EQ(panel.ClockBytes, QByteArray("\x09\x05\x14\x12\x20\x26", 6).repeated(2));
        EXPECT_FALSE(ClockRequest.Pending) << Log().toStdString();
        EXPECT_EQ(OnlineState.PanelClock, (std::array<std::uint8_t, 2>{0x09, 0x05}));
    }
    EXPECT_EQ(wrong, QStringList()) << Log().toStdString();
    EXPECT_EQ(CommState, modem_online_);
    for (int p = 0; p < (kv6 ? 2 : 4); ++p) EXPECT_EQ(OnlineState.PartitionStates[p], panel.OnlinePartitionStates[p]) << p;
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OnlineAnswers, ::testing::ValuesIn([] {
    std::vector<OlCase> v;
    for (OlKind k : {OlKind::State, OlKind::Key, OlKind::Clock})
        for (OlFault f : {OlFault::LateWithin, OlFault::LatePast, OlFault::Doubled, OlFault::Cut, OlFault::Forbidden,
                          OlFault::Other, OlFault::GivenUp})
            v.push_back({6, k, f});
    for (OlFault f : {OlFault::LateWithin, OlFault::LatePast, OlFault::Doubled, OlFault::GivenUp}) v.push_back({100, OlKind::Key, f});
    return v;
}()), [](const ::testing::TestParamInfo<OlCase> &i) {
    return std::string(i.param.type == 6 ? "Kv10" : "Kv6") + OlKindName(i.param.kind) + OlFaultName(i.param.fault);
});

// A clock setting whose frame the panel never heard is not sent again (it may have set
// the panel's clock, and a later one would carry another minute): the polls go on, and
// at the on-line time-out the user is told it was not confirmed. (Before, it went again
// with every poll until a reply confirmed it.)
namespace {
class OnlineSessionClock : public OnlineSession, public ::testing::WithParamInterface<int> {};
}  // namespace

TEST_P(OnlineSessionClock, UnheardClockGoesOnceAndIsSaidUnconfirmed)
{
    Prepare(GetParam());
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(2));
    TKeypadWindow *kp = IsKv6(DeviceType) ? static_cast<TKeypadWindow *>(FormKeypad6) : FormKeypad;
    QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 50));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    const int first = int(panel.OnlinePolls.size());
    panel.OnOnline = [&](int k, const TPanelSession::TOnlinePoll &p) {
        if (p.Command != 0x96 || panel.OnlineSilentAt.contains(k)) return;
        for (int i = k; i < k + 3; ++i) panel.OnlineSilentAt << i;  // the clock and the next two go unanswered
    };
    QTimer::singleShot(0, [] { FormZegar->BitBtn1->Click(); });
    kp->BitBtn2Click();
    ASSERT_TRUE(ClockRequest.Pending);
    ASSERT_TRUE(Until([&] { return Partitions(first, 100, 0x96).size() >= 1; }));
    EXPECT_EQ(panel.ClockBytes.left(2), QByteArray("\x09\x05", 2));
    now = QDateTime(QDate(2026, 12, 14), QTime(9, 6, 5));
    ASSERT_TRUE(WaitTaken(int(panel.OnlinePolls.size()) + 6, 8000)) << Log().toStdString();
    EXPECT_EQ(Partitions(first, 100, 0x96).size(), 1);
    EXPECT_EQ(panel.ClockHour, 0x12);  // never set
    for (int i = 0; i < 40 && ClockRequest.Pending; ++i) kp->Timer1Timer();
    EXPECT_FALSE(ClockRequest.Pending);
    ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Centrala nie potwierdziła ustawienia zegara.")});
    ASSERT_TRUE(WaitTaken(int(panel.OnlinePolls.size()) + 2));
    EXPECT_EQ(Partitions(first, 100, 0x96).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Families, OnlineSessionClock, ::testing::Values(6, 100),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(i.param == 6 ? "Kv10" : "Kv6"); });

// Line chaos on the on-line keypad over the modem: keys pressed while the line
// cuts, loses, flips, doubles and delays the replies. Each key press is carried
// out by the panel at most once and in the order pressed; on a clean line after
// the rounds every key arrives once. Left out: the line's end (it ends the session:
// the session rows' own case).
namespace {
class OnlineChaos : public OnlineSession, public ::testing::WithParamInterface<int> {
protected:
    TLineChaos chaos{pty};
    // Presses `keys` one by one with gaps from `rng`; true when the keys the panel
    // carried out since `from` are a subsequence of them.
    void PressAll(const QList<int> &keys, std::mt19937_64 &rng)
    {
        for (const int k : keys) {
            Type(FormKeypad6 && FormKeypad6->isVisible() ? static_cast<QWidget *>(FormKeypad6) : FormKeypad,
                 QString::number(k));
            Pump(100 + int(rng() % 500));
        }
    }
    static bool Subsequence(const QList<int> &got, const QList<int> &pressed)
    {
        int j = 0;
        for (const int g : got) {
            while (j < pressed.size() && pressed[j] != g) ++j;
            if (j == pressed.size()) return false;
            ++j;
        }
        return true;
    }
};
}  // namespace

TEST_P(OnlineChaos, EveryKeyReachesThePanelAtMostOnceInItsOrder)
{
    Prepare(GetParam());
    Connected();
    Open();
    ASSERT_TRUE(WaitTaken(2));
    chaos.SetSpecials({QByteArray("\x01", 1), QByteArray("\x01OK", 3), QByteArray("\x01NG", 3)});
    const QList<TChaosKind> kinds{TChaosKind::Cut,   TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                  TChaosKind::Twice, TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                  TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};
    // 12038236688613393472: "NO CARRIER" inside a reply, no line of its own: the session goes on;
    // 7186374318767696113: an "NG" inserted into the key's answer (the key went twice).
    for (const uint64_t seed : ChaosSeeds({31, 12038236688613393472ull, 7186374318767696113ull})) {
        std::mt19937_64 rng(ChaosMix(seed, 5));
        QList<int> pressed;
        for (int i = 0; i < 5; ++i) pressed << int(rng() % 10);
        const int from = int(panel.KeysTaken.size());
        {
            TChaosRound round(chaos, seed, TChaosRates::Pick(seed, kinds, 0.3, 900));
            PressAll(pressed, rng);
            Pump(1500);
            chaos.Quiet();
            WaitFor([&] { return chaos.Idle(); }, 5000);
            Pump(1200);
            const QList<int> got = panel.KeysTaken.mid(from);
            EXPECT_TRUE(Subsequence(got, pressed)) << "pressed " << QStringList([&] {
                QStringList l;
                for (int k : pressed) l << QString::number(k);
                return l;
            }()).join(',').toStdString() << " taken " << [&] {
                QStringList l;
                for (int k : got) l << QString::number(k);
                return l.join(',').toStdString();
            }();
            EXPECT_EQ(CommState, modem_online_);
        }
        if (HasFailure()) return;
    }
    // A clean line: every key once, in order.
    const int from = int(panel.KeysTaken.size());
    std::mt19937_64 rng(9);
    const QList<int> keys{1, 2, 3};
    PressAll(keys, rng);
    ASSERT_TRUE(Until([&] { return panel.KeysTaken.size() >= from + 3; }, 8000)) << Log().toStdString();
    Pump(600);
    EXPECT_EQ(panel.KeysTaken.mid(from), keys);
}

INSTANTIATE_TEST_SUITE_P(Families, OnlineChaos, ::testing::Values(6, 100),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(i.param == 6 ? "Kv10" : "Kv6"); });

// Line chaos on the polls, with a clock setting in each round: no partition's state
// and lamp bytes are ever shown under another partition, the clock reaches the panel
// at most once per setting, and on a clean line after the rounds every partition shows
// its own state. Left out: a flipped state byte of the right partition (the reply
// carries no check over its states), the line's end (the session rows' own case).
TEST_P(OnlineChaos, NoPartitionShownUnderAnotherAndTheClockGoesOnce)
{
    Prepare(GetParam());
    const bool kv6 = IsKv6(GetParam());
    const int parts = kv6 ? 2 : 4;
    // Each partition's state and its four lamp bytes differ from every other's in each byte.
    for (int p = 0; p < 4; ++p) {
        panel.OnlinePartitionStates[p] = std::uint8_t(0x11 * (p + 1));
        for (int j = 0; j < 4; ++j) panel.OnlineLedBytes[p][j] = std::uint8_t(0x10 * (p + 1) + j + 1);
    }
    Connected();
    Open();
    TKeypadWindow *kp = kv6 ? static_cast<TKeypadWindow *>(FormKeypad6) : FormKeypad;
    ASSERT_TRUE(WaitTaken(2));
    const auto tupleOf = [](int p) {
        QByteArray t(1, char(OnlineState.PartitionStates[p]));
        for (int j = 1; j <= 4; ++j) t += char(OnlineState.PartitionBytes[j][p]);
        return t;
    };
    const auto panelTuple = [&](int p) {
        QByteArray t(1, char(panel.OnlinePartitionStates[p]));
        for (int j = 0; j < 4; ++j) t += char(panel.OnlineLedBytes[p][j]);
        return t;
    };
    QStringList wrong;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A KV-6 keeps partition A's lamp bytes from either reply: only B's are its own.
        for (int q = kv6 ? 1 : 0; q < parts; ++q)
            for (int p = 0; p < parts; ++p)
                if (p != q && tupleOf(q) == panelTuple(p))
                    wrong << QStringLiteral("partition %1 shown under %2").arg(p).arg(q);
    });
    watch.start();
    chaos.SetSpecials({QByteArray("\x01", 1), QByteArray("\x01OK", 3), QByteArray("\x01NG", 3)});
    const QList<TChaosKind> kinds{TChaosKind::Cut,   TChaosKind::Lose,    TChaosKind::Flip,    TChaosKind::Insert,
                                  TChaosKind::Twice, TChaosKind::Late,    TChaosKind::Silence, TChaosKind::Noise,
                                  TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};
    for (const uint64_t seed : ChaosSeeds({41, 42})) {
        std::mt19937_64 rng(ChaosMix(seed, 7));
        const int from = int(panel.OnlinePolls.size());
        {
            TChaosRound round(chaos, seed, TChaosRates::Pick(seed, kinds, 0.3, 900));
            Pump(int(rng() % 300));
            QTimer::singleShot(0, [] { FormZegar->BitBtn1->Click(); });
            kp->BitBtn2Click();
            QList<int> pressed;
            for (int i = 0; i < 2; ++i) pressed << int(rng() % 10);
            PressAll(pressed, rng);
            Pump(1500);
            chaos.Quiet();
            WaitFor([&] { return chaos.Idle(); }, 5000);
            Pump(1200);
            int clocks = 0;
            for (int i = from; i < panel.OnlinePolls.size(); ++i) clocks += panel.OnlinePolls[i].Command == 0x96;
            EXPECT_LE(clocks, 1);
            EXPECT_EQ(wrong, QStringList());
            EXPECT_EQ(CommState, modem_online_);
        }
        if (HasFailure()) return;
    }
    // A clean line: every partition shows its own state within a cycle.
    ASSERT_TRUE(Until([&] {
        for (int p = kv6 ? 1 : 0; p < parts; ++p)
            if (tupleOf(p) != panelTuple(p)) return false;
        return true;
    }, 8000)) << Log().toStdString();
    watch.stop();
    EXPECT_EQ(wrong, QStringList());
}
