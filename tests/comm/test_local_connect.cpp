// The local connections through the real menu, windows and port component:
// the KV-10 connect wizard against the panel stand-in, and the KV-6/KV-5
// service-port wait with its speed hunt.
#include <gtest/gtest.h>
#include <algorithm>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>
#include "comm/ModemProc.h"
#include "comm/Online.h"
#include "comm/SerialLink.h"
#include "comm/UnitRsCon.h"
#include "core/CommLog.h"
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/Kv10Panel.h"
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/Benchmark.h"
#include "tests/common/Shots.h"

namespace {
class LocalConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        CreateStartupWindows();
        ASSERT_TRUE(dir.isValid());
        DataDir = dir.path() + QLatin1Char('/');
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return answer;
        });
        SetSoundObserver([this](const QString &s) { sounds << s; });
        Form1->PortRS.SetName("Com2");
        Form1->Tag = 0;  // no first-idle port opening (it resets the state) amid a test
    }
    void TearDown() override
    {
        SetSoundObserver(nullptr);
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QStringList Memo() const { return FormRsCon->Memo1->Lines().List(); }
    int Count(const QString &cmd) const { return int(panel.Commands.count(cmd)); }
    // The speed the program set, read through a handle of our own.
    speed_t LineSpeed() const
    {
        const int fd = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        const speed_t s = fd >= 0 && tcgetattr(fd, &t) == 0 ? cfgetospeed(&t) : B0;
        if (fd >= 0) ::close(fd);
        return s;
    }
    QDialog *WaitDialog() const { return qobject_cast<QDialog *>(Form1->LocalWaitDialog); }

    TPty pty;
    TKv10Panel panel{pty};
    QTemporaryDir dir;
    QStringList shown, sounds;
    int answer = T10Dlg::No;
};
}  // namespace

// ---- KV-10 wizard ---------------------------------------------------------------------------

class Kv10Wizard : public LocalConnect, public ::testing::WithParamInterface<bool> {};

TEST_P(Kv10Wizard, CallsThePanelUntilItAnswersAndConnects)
{
    panel.ShortPositive = GetParam();  // a short positive frame with bytes behind it advances too
    panel.Powered = false;
    panel.NgCount = 2;                 // two trouble queries refused: the 500-ms calls show
    TroubleRequest.Pending = true;     // the wizard's trouble reply clears a pending query
    ASSERT_TRUE(SelectPanelType(4));
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    Form1->ApplyUserRights();
    ASSERT_TRUE(Form1->Pol_KV10H->isEnabled());
    ASSERT_EQ(Form1->Pol_KV10H->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        ASSERT_TRUE(FormRsCon->isVisible());
        EXPECT_EQ(FormRsCon->windowTitle(), QStringLiteral("Połącz z KV10"));
        EXPECT_EQ(FormRsCon->StaticText1->Caption(), QStringLiteral("Port: Com2"));
        EXPECT_EQ(FormRsCon->Tag, 1);
        EXPECT_EQ(Memo(), (QStringList{"1) Wyłącz zasilanie sieciowe centrali.", "2) Odłącz akumulator.",
                                       "3) Załóż zworkę na kołki RESET", " ", "Potwierdź klawiszem OK"}));
        EXPECT_TRUE(FormRsCon->Timer1->Enabled());
        Pump(150);
        EXPECT_TRUE(pty.Received().isEmpty());  // armed, but nothing is sent before step 2
        KeepShot(FormRsCon, QStringLiteral("rscon_step1_%1.png").arg(int(GetParam())));

        FormRsCon->BitBtnOK->click();
        EXPECT_EQ(Memo(), (QStringList{"Załącz zasilanie centrali", " ", "Oczekiwanie na sygnał central..."}));
        EXPECT_FALSE(FormRsCon->BitBtnOK->isEnabled());
        ASSERT_TRUE(WaitFor([&] { return pty.Received().count('?') >= 3; }, 2000));
        EXPECT_EQ(FormRsCon->Tag, 2);  // the panel is still off

        panel.Powered = true;
        ASSERT_TRUE(WaitFor([&] { return FormRsCon->Tag >= 3; }, 2000));
        EXPECT_EQ(Memo(), (QStringList{"Jest sygnał.", " ", "Zdejmij zworkę z kołków RESET"}));
        EXPECT_TRUE(sounds.contains("Ding"));
        EXPECT_FALSE(FormRsCon->BitBtnOK->isEnabled());

        ASSERT_TRUE(WaitFor([&] { return FormRsCon->Tag == 4; }, 4000));
        EXPECT_EQ(Memo(), (QStringList{" ", "Połączono z KV10."}));
        EXPECT_EQ(sounds.last(), QStringLiteral("TuDuDu"));
        EXPECT_TRUE(FormRsCon->BitBtnOK->isEnabled());
        EXPECT_FALSE(FormRsCon->BitBtnCancel->isEnabled());
        KeepShot(FormRsCon, QStringLiteral("rscon_step4_%1.png").arg(int(GetParam())));
        EXPECT_EQ(Count("RD.TRBL"), 3);
        EXPECT_FALSE(TroubleRequest.Pending);
        // The replies started no on-line polling.
        EXPECT_EQ(CommState, stop_);
        const int polls = int(panel.Commands.size());
        Pump(700);
        EXPECT_EQ(int(panel.Commands.size()), polls);  // step 4 calls nothing
        FormRsCon->BitBtnOKClick(nullptr);               // the reply handler's call closes nothing
        EXPECT_TRUE(FormRsCon->isVisible());
        FormRsCon->BitBtnOK->click();
    });
    Form1->Pol_KV10H->trigger();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(FormRsCon->isVisible());
    EXPECT_EQ(FormRsCon->Tag, 0);
    EXPECT_FALSE(FormRsCon->Timer1->Enabled());
    EXPECT_TRUE(Form1->PortRS.Open);  // the panel stays in its service link
    EXPECT_TRUE(shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Replies, Kv10Wizard, ::testing::Values(false, true));

TEST_F(LocalConnect, TroubleQueriesAreSentEvery500Ms)
{
    panel.NgCount = 1000;
    ASSERT_TRUE(SelectPanelType(4));
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    QList<qint64> at;
    QList<int> tick;  // the interval the window's timer runs at as each query is heard
    QElapsedTimer clock;
    clock.start();
    panel.OnCommand = [&](const QString &c) {
        if (c != QLatin1String("RD.TRBL")) return;
        at << clock.elapsed();
        tick << FormRsCon->Timer1->Interval();
    };
    QTimer::singleShot(0, [&] {
        FormRsCon->BitBtnOK->click();
        ASSERT_TRUE(WaitFor([&] { return at.size() >= 7; }, 10000));
        EXPECT_EQ(FormRsCon->Tag, 3);  // refused queries do not connect
        FormRsCon->BitBtnCancel->click();
    });
    Form1->Pol_KV10H->trigger();
    ASSERT_GE(at.size(), 7);
    // One query per 500-ms tick, as the panel hears them (each at its last byte). A stall on a
    // loaded machine moves single queries, so the pace is the median interval (from the second
    // query: the first may have waited behind a "?" in the writer); a halved or doubled pace
    // moves the median, a query sent twice shows as a near-zero interval.
    QList<qint64> gaps;
    for (int i = 1; i < at.size(); ++i) {
        EXPECT_GT(at[i] - at[i - 1], 100) << i;
        if (i > 1) gaps << at[i] - at[i - 1];
    }
    std::sort(gaps.begin(), gaps.end());
    const qint64 median = gaps[gaps.size() / 2];
    EXPECT_GE(median, 400) << QDebug::toString(gaps).toStdString();
    // The pace is the timer's (a loaded machine can only make the queries late).
    for (int i = 1; i < tick.size(); ++i) EXPECT_EQ(tick[i], 500) << i;
    if (BenchmarkWanted()) { EXPECT_LE(median, 650) << QDebug::toString(gaps).toStdString(); }
    EXPECT_EQ(FormRsCon->Tag, 0);
}

TEST_F(LocalConnect, RefusalsAreCountedAndReportedOnceAfterTen)
{
    ASSERT_TRUE(SelectPanelType(4));
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 12; ++i) {
            pty.Write(QByteArray("\x01NG.PCF0\r", 9));
            Pump(30);
        }
        WaitFor([&] { return !shown.isEmpty(); }, 1000);
        Pump(50);
        EXPECT_EQ(FormRsCon->Tag, 1);
        FormRsCon->BitBtnCancel->click();
    });
    Form1->Pol_KV10H->trigger();
    EXPECT_EQ(shown, QStringList{"Błędy transmisji"});
    EXPECT_TRUE(LogLines().join("\n").contains("NG, cnt=10"));
    EXPECT_EQ(CommState, stop_);
}

TEST_F(LocalConnect, WizardForKv6DataShowsTwoLinesAndSendsNothing)
{
    ASSERT_TRUE(SelectPanelType(100));
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    Form1->ApplyUserRights();
    EXPECT_FALSE(Form1->Pol_KV10H->isEnabled());  // the item (and Ctrl+1) follow the data
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(FormRsCon->windowTitle(), QStringLiteral("KV6 - RS232"));
        EXPECT_EQ(Memo(), (QStringList{" ", "1)Połącz port komputera z centralą KV6", "2)Uruchom funkcję serwisową FS112."}));
        Pump(200);
        KeepShot(FormRsCon, QStringLiteral("rscon_kv6.png"));
        FormRsCon->BitBtnOK->click();
    });
    FormRsCon->exec();
    EXPECT_TRUE(pty.Received().isEmpty());
}

TEST_F(LocalConnect, WizardForOtherDataClosesAtOnce)
{
    ASSERT_TRUE(SelectPanelType(80));
    // The window closes by itself; the guard's 120 s only ends a wait that would never end.
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        forced = true;
        FormRsCon->reject();
    });
    guard.start(120000);
    FormRsCon->exec();
    guard.stop();
    EXPECT_FALSE(forced) << "the window waited";
    EXPECT_FALSE(FormRsCon->isVisible());
    EXPECT_TRUE(pty.Received().isEmpty());
}

// ---- KV-6 / KV-5 service port ---------------------------------------------------------------------

TEST_F(LocalConnect, Kv6WaitsAt2400AndHuntsTheSpeedOnNoise)
{
    Form1->KV10V4plus1Click(Form1->KV51);  // KV-5 data loaded
    ASSERT_EQ(DeviceType, 80);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([&] { return WaitDialog() && WaitDialog()->isVisible(); }, 2000));
        ran = true;
        EXPECT_EQ(DeviceType, 100);  // new KV-6 data
        EXPECT_EQ(CommState, start_rs_kv6_);
        EXPECT_FALSE(LocalLink);
        EXPECT_EQ(WaitDialog()->findChild<QLabel *>("Label1")->text(), QStringLiteral("Uruchom funkcję serwisową FS112"));
        EXPECT_EQ(SerialPort->Comm().BaudRate(), cbr2400);
        EXPECT_EQ(LineSpeed(), speed_t(B2400));
        EXPECT_EQ(Form1->PortRS.Baud, cbr2400);
        KeepShot(WaitDialog(), QStringLiteral("local_wait_fs112.png"));
        // Noise: the panel talks at the other speed.
        pty.Write(QByteArray("\x80\x7f\x80\x7f\x80\x7f", 6));
        EXPECT_TRUE(WaitFor([&] { return SerialPort->Comm().BaudRate() == cbr4800; }, 2000));
        EXPECT_EQ(LocalBaudIndex, 4);
        EXPECT_EQ(LineSpeed(), speed_t(B4800));
        pty.Write(QByteArray("\x80\x7f\x80\x7f\x80", 5));
        EXPECT_TRUE(WaitFor([&] { return SerialPort->Comm().BaudRate() == cbr2400; }, 2000));
        EXPECT_EQ(LocalBaudIndex, 3);
        // A batch with a frame start is answered "!".
        pty.ClearReceived();
        pty.Write(QByteArray("\x01\x01\x01\x10\x20", 5));
        EXPECT_TRUE(WaitFor([&] { return pty.Received().contains('!'); }, 2000));
        EXPECT_EQ(SerialPort->Comm().BaudRate(), cbr2400);
        WaitDialog()->findChild<QPushButton *>("BitBtnAbort")->click();
    });
    Form1->ApplyUserRights();
    ASSERT_TRUE(Form1->KV6v4RS2321->isEnabled());
    EXPECT_EQ(Form1->KV6v4RS2321->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_6));
    Form1->KV6v4RS2321->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(SerialPort->Comm().BaudRate(), cbr2400);  // the speed the hunt left
}

TEST_F(LocalConnect, Kv5WaitsForFs78AndAbortEscOrCloseStops)
{
    ASSERT_TRUE(SelectPanelType(4));
    // Abort, Esc and the window's close all end the wait (a closed wait left state 15 behind).
    for (const char *how : {"abort", "esc", "close"}) {
        SCOPED_TRACE(how);
        QString text;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([&] { return WaitDialog() && WaitDialog()->isVisible(); }, 2000));
            text = WaitDialog()->findChild<QLabel *>("Label1")->text();
            EXPECT_EQ(CommState, start_rs_kv6_);
            if (QByteArray(how) == "abort") WaitDialog()->findChild<QPushButton *>("BitBtnAbort")->click();
            else if (QByteArray(how) == "esc") {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(WaitDialog(), &esc);
            }
            else WaitDialog()->close();
        });
        Form1->KV5v1RS2321->trigger();
        EXPECT_EQ(text, QStringLiteral("Uruchom funkcję serwisową FS78"));
        EXPECT_EQ(DeviceType, 80);
        EXPECT_TRUE(Form1->PortRS.Open);  // opened by the command
        EXPECT_EQ(CommState, stop_);
    }
}

TEST_F(LocalConnect, WaitClosedByTheHelloIsNoAbort)
{
    ASSERT_TRUE(SelectPanelType(100));
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([&] { return WaitDialog() && WaitDialog()->isVisible(); }, 2000));
        ModemHost().CloseLocalWait();  // as the hello handler does
    });
    Form1->ApplyUserRights();
    ASSERT_TRUE(Form1->KV6v4RS2321->isEnabled());
    Form1->KV6v4RS2321->trigger();
    EXPECT_EQ(DeviceType, 100);  // KV-6 data kept, no new data
    EXPECT_EQ(CommState, start_rs_kv6_);
}

TEST_F(LocalConnect, CancelInTheSaveQuestionStartsNoLocalConnection)
{
    for (bool kv5 : {false, true}) {
        ASSERT_TRUE(SelectPanelType(4));
        DataFileName.clear();
        DataReadDone = true;  // unsaved data read from a panel: the save question comes
        answer = T10Dlg::Cancel;
        shown.clear();
        delete Form1->LocalWaitDialog;
        Form1->LocalWaitDialog = nullptr;
        if (kv5) Form1->KV5v1RS2321->trigger();
        else Form1->KV6v4RS2321->trigger();
        EXPECT_FALSE(shown.isEmpty()) << kv5;
        EXPECT_EQ(DeviceType, 4) << kv5;
        EXPECT_EQ(CommState, stop_) << kv5;
        EXPECT_EQ(Form1->LocalWaitDialog, nullptr) << kv5;
    }
}

TEST_F(LocalConnect, EndConnectionStopsTheLocalLink)
{
    CommState = modem_ready_;
    LocalLink = true;
    Form1->LocalConnectEnable();
    EXPECT_TRUE(Form1->Zakocz1->isVisible());
    Form1->Zakocz1->trigger();
    EXPECT_EQ(CommState, stop_);
}

// ---- the port lost under a wait ----------------------------------------------------------------

// The adapter is pulled out while a wait dialog stands on the port: the dialog closes as its
// own cancel closes it, and only then the loss is said, once.
namespace {
enum class PortWaitKind { Kv6, Kv5, Kv10Instructions, Kv10Calling };
struct PortWaitCase {
    const char *name;
    PortWaitKind wait;
};
class PortLostUnderWait : public LocalConnect, public ::testing::WithParamInterface<PortWaitCase> {};
}  // namespace

TEST_P(PortLostUnderWait, TheDialogClosesAndTheLossIsSaidOnce)
{
    const PortWaitCase c = GetParam();
    const bool wizard = c.wait == PortWaitKind::Kv10Instructions || c.wait == PortWaitKind::Kv10Calling;
    ASSERT_TRUE(SelectPanelType(wizard ? 4 : c.wait == PortWaitKind::Kv6 ? 100 : 80));
    panel.Powered = false;
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    Form1->ApplyUserRights();
    const auto dialog = [&]() -> QWidget * {
        if (wizard) return FormRsCon;
        return Form1->LocalWaitDialog;
    };
    // Whether a wait dialog still showed when each box was asked.
    QList<bool> dialogUp;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        shown << t;
        dialogUp << (dialog() && dialog()->isVisible());
        return answer;
    });
    bool closed = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([&] { return dialog() && dialog()->isVisible(); }, 2000));
        if (c.wait == PortWaitKind::Kv10Calling) {
            FormRsCon->BitBtnOK->click();
            ASSERT_TRUE(WaitFor([&] { return pty.Received().count('?') >= 3; }, 2000));
        }
        Pump(300);
        pty.CloseMaster();
        closed = WaitFor([&] { return !dialog()->isVisible(); }, 5000);
        // Left standing: ended here, so that the test goes on.
        if (!closed && wizard) FormRsCon->BitBtnCancel->click();
        else if (!closed) dialog()->findChild<QPushButton *>("BitBtnAbort")->click();
    });
    if (wizard) Form1->Pol_KV10H->trigger();
    else if (c.wait == PortWaitKind::Kv6) Form1->KV6v4RS2321->trigger();
    else Form1->KV5v1RS2321->trigger();
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 3000));
    Pump(300);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Port: Com2 został odłączony - transmisję przerwano.")});
    EXPECT_EQ(dialogUp, QList<bool>{false});
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(Form1->PortRS.Open);
    EXPECT_FALSE(SerialPort->Comm().Opened());
    if (wizard) {
        EXPECT_FALSE(FormRsCon->Timer1->Enabled());
        EXPECT_EQ(FormRsCon->Tag, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PortLostUnderWait,
                         ::testing::Values(PortWaitCase{"Kv6ServiceFunction", PortWaitKind::Kv6}, PortWaitCase{"Kv5ServiceFunction", PortWaitKind::Kv5},
                                           PortWaitCase{"Kv10ResetJumperInstructions", PortWaitKind::Kv10Instructions},
                                           PortWaitCase{"Kv10ResetJumperCalling", PortWaitKind::Kv10Calling}),
                         [](const auto &i) { return std::string(i.param.name); });
