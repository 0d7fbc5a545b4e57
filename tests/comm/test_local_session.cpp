// A KV-6 or KV-5 reached through its TTL service port, end to end: the real
// menu commands, the wait dialog and its speed hunt, the hello that starts the
// session over the RS-232 port, a read over that link and "Zakończ
// połączenie", against the service-port panel stand-in on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include "comm/Kv5Exchange.h"
#include "comm/LineWatch.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/ModemSession.h"
#include "comm/SerialLink.h"
#include "comm/UnitRdModem.h"
#include "core/CommLog.h"
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/LoopGaps.h"
#include "tests/devices/PanelSession.h"
#include "tests/devices/Pty.h"
#include "tests/devices/ServicePort.h"
#include "tests/comm/SessionFixture.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
QByteArray ImageBytes(int a, int n) { return QByteArray(reinterpret_cast<const char *>(&PanelImage[a]), n); }

struct LocalCase {
    const char *name;
    bool kv5;
    int type;       // the type in the panel's hello
    int baud;       // the panel's own speed
    const char *start, *end;
};

class LocalSession : public SessionTest {
protected:
    void SetUp() override
    {
        answer = T10Dlg::No;
        StartUp("Com2");
        if (HasFatalFailure()) return;
        // The modem's extra pause made long: a local session must never wait for it.
        SerialPort->SetWriterPauses(50, 2000);
        FormModProc->Times.KeepAliveIdle = 60000;
        Form1->PortRS.SetName("Com2");
        Form1->Tag = 0;  // no first-idle port opening amid a test
    }
    QDialog *WaitDialog() const { return qobject_cast<QDialog *>(Form1->LocalWaitDialog); }
    QString Log() const { return LogLines().join('\n'); }

    // Runs the local connection command with data of another family loaded;
    // once the wait dialog shows, the panel (at its factory identifiers, those
    // of the new data) starts its service function.
    void Connect(bool kv5)
    {
        if (kv5) ASSERT_TRUE(SelectPanelType(4));
        else Form1->KV10V4plus1Click(Form1->KV51);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([&] { return WaitDialog() && WaitDialog()->isVisible(); }, 2000));
            ran = true;
            EXPECT_EQ(DeviceType, kv5 ? 80 : 100);
            EXPECT_EQ(CommState, start_rs_kv6_);
            EXPECT_EQ(pty.SlaveBaud(), 2400);
            EXPECT_EQ(WaitDialog()->findChild<QLabel *>("Label1")->text(),
                      kv5 ? QStringLiteral("Uruchom funkcję serwisową FS78") : QStringLiteral("Uruchom funkcję serwisową FS112"));
            panel.Identifier = kv5 ? ImageBytes(pv::HasCent.a, 8) : ImageBytes(pv::has_cent.a, 3);
            panel.Password = kv5 ? ImageBytes(pv::HasKomp.a, 8) : ImageBytes(pv::has_komp.a, 3);
            line.StartService();
        });
        Form1->ApplyUserRights();
        QAction *item = kv5 ? Form1->KV5v1RS2321 : Form1->KV6v4RS2321;
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_TRUE(ran);
    }

    TServicePort line{pty, panel};
};

class LocalSessionRun : public LocalSession, public ::testing::WithParamInterface<LocalCase> {};
}  // namespace

TEST_P(LocalSessionRun, HelloEndsTheWaitStartsTheSessionAndTheLinkReadsAndEnds)
{
    const LocalCase c = GetParam();
    panel.Type = c.type;
    panel.Kv5Table = 2;
    line.Baud = c.baud;
    Connect(c.kv5);
    // The hello closed the wait dialog; the hunt left the panel's speed.
    EXPECT_FALSE(WaitDialog()->isVisible());
    EXPECT_EQ(pty.SlaveBaud(), c.baud);
    EXPECT_EQ(LocalBaudIndex, c.baud == 4800 ? cbr4800 : cbr2400);
    EXPECT_EQ(line.NoiseCalls > 0, c.baud != 2400);
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 4000)) << Log().toStdString();
    EXPECT_TRUE(LocalLink);
    EXPECT_EQ(DeviceType, c.type);  // a type-102 hello turns the new type-100 data into 102
    EXPECT_EQ(panel.Commands, QStringList{c.start});
    ASSERT_FALSE(line.HelloAt.isEmpty());
    ASSERT_EQ(line.CommandAt.size(), 1);
    EXPECT_LT(line.CommandAt[0] - line.HelloAt.last(), 1500);  // no modem pause before the start
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{"Odebrano zgłoszenie centrali"});
    EXPECT_FALSE(FormModProc->isVisible());  // a local session keeps the modem window closed
    Form1->AppIdle();
    EXPECT_TRUE(Form1->Zakocz1->isVisible());
    EXPECT_FALSE(Form1->Modem1->isEnabled());

    // A read over the link: the panel's image differs from the new data in one byte.
    const int at = 100;
    ASSERT_FALSE(at >= pv::has_cent.a && at < pv::has_cent.a + 3);
    ASSERT_FALSE(at >= pv::HasCent.a && at < pv::HasCent.a + 8);
    const QByteArray image = ImageBytes(0, 1024);
    panel.Image = image;
    panel.Image5 = image + QByteArray(1024, '\0');
    panel.Image[at] = panel.Image5[at] = char(PanelImage[at] ^ 0x5A);
    shown.clear();
    ASSERT_TRUE(Form1->Odczyt1->isEnabled());
    Form1->Odczyt1->trigger();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 10000)) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_EQ(PanelImage[at], std::uint8_t(panel.Image[at]));
    EXPECT_EQ(PanelImageRef[at], std::uint8_t(panel.Image[at]));
    EXPECT_TRUE(DataReadDone);
    EXPECT_TRUE(LocalLink);

    // "Zakończ połączenie": the end command, and the program is back in stop_.
    Form1->Zakocz1->trigger();
    EXPECT_EQ(CommState, stop_);
    // Nothing awaits the end's answer: a later session's answers are its own.
    EXPECT_EQ(Kv5Asked(), TKv5Ask::None);
    EXPECT_FALSE(TModemSession::Current() && TModemSession::Current()->Awaiting());
    ASSERT_TRUE(WaitFor([&] { return panel.Commands.last() == QLatin1String(c.end); })) << Log().toStdString();
    Form1->AppIdle();
    EXPECT_FALSE(LocalLink);
    EXPECT_FALSE(Form1->Zakocz1->isVisible());
    EXPECT_TRUE(Form1->PortRS.Open);
}

INSTANTIATE_TEST_SUITE_P(Panels, LocalSessionRun,
                         ::testing::Values(LocalCase{"Kv6v102At4800", false, 102, 4800, "1", "A"},
                                           LocalCase{"Kv5At2400", true, 80, 2400, "ST", "SP"}),
                         [](const auto &i) { return std::string(i.param.name); });

struct StartCase {
    const char *name;
    int ngCode;          // -1: the starts go unanswered
    const char *box;     // the error box after the fourth start ("" none)
};
class LocalStartRetries : public LocalSession, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LocalStartRetries, FourStartsOneSecondApartThenStop)
{
    const StartCase c = GetParam();
    panel.Type = 100;
    line.Baud = 2400;
    panel.IgnoreStarts = c.ngCode < 0;
    panel.NgCode = c.ngCode;
    // The starts as the program wrote them (the stand-in may read one late on a loaded machine).
    QList<qint64> startsAt;
    QElapsedTimer clock;
    clock.start();
    const auto conn = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (b.size() == 21 && b.startsWith(QByteArray("\x01\x01\x01", 3))) startsAt << clock.elapsed();
    });
    Connect(false);
    ASSERT_TRUE(WaitFor([] { return CommState == stop_; }, 7000)) << Log().toStdString();
    QObject::disconnect(conn);
    EXPECT_FALSE(LocalLink);
    EXPECT_EQ(panel.Commands, QStringList(4, QStringLiteral("1")));
    QStringList want{"Odebrano zgłoszenie centrali"};
    if (*c.box) want << QString::fromUtf8(c.box);
    WaitFor([&] { return shown.size() >= want.size(); }, 1000);
    EXPECT_EQ(shown, want);
    if (c.ngCode < 0) {
        // The timer's second over a local link and the writer's 50 ms; never the modem's pause.
        ASSERT_EQ(startsAt.size(), 4);
        for (int i = 1; i < startsAt.size(); ++i) {
            const qint64 gap = startsAt[i] - startsAt[i - 1];
            EXPECT_GE(gap, 950) << i;
            EXPECT_LT(gap, 2000) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, LocalStartRetries,
                         ::testing::Values(StartCase{"Unanswered", -1, ""},
                                           StartCase{"WrongPassword", 4, "Błędne hasło komputera."},
                                           StartCase{"OtherError", 7, "Błąd komunikacji  (7)."}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(LocalSession, CutHelloIsAnsweredWithABangAndSentAgain)
{
    panel.Type = 100;
    line.Baud = 2400;
    line.FirstHelloCut = 7;
    Connect(false);
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 4000)) << Log().toStdString();
    EXPECT_GE(line.Bangs, 1);
    EXPECT_GE(line.Hellos, 2);
    EXPECT_EQ(panel.Commands, QStringList{"1"});
}

TEST_F(LocalSession, RefusedHelloEndsTheWait)
{
    panel.Type = 100;
    line.Baud = 2400;
    panel.LowerHi = true;  // a KV-64 on the service port
    Connect(false);
    EXPECT_FALSE(WaitDialog()->isVisible());
    EXPECT_EQ(CommState, stop_);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.first().contains("KV64")) << shown.first().toStdString();
    EXPECT_TRUE(panel.Commands.isEmpty());
    EXPECT_FALSE(LocalLink);
}

struct LostCase {
    const char *name;
    bool read;            // silent during a read, else keep-alives unanswered
    const char *message;
};
class LocalPanelLost : public LocalSession, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LocalPanelLost, SilentPanelEndsTheLocalSessionAtRest)
{
    const LostCase c = GetParam();
    panel.Type = 100;
    line.Baud = 2400;
    FormModProc->Times.KeepAliveIdle = c.read ? 60000 : 100;
    FormModProc->Times.KeepAliveRepeat = 20;
    ModemXferHooks().readTimeoutMs = 100;
    ModemXferHooks().settleMs = 0;
    Connect(false);
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 4000)) << Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    shown.clear();
    if (c.read) {
        panel.Silent = true;
        Form1->AppIdle();
        ASSERT_TRUE(Form1->Odczyt1->isEnabled());
        Form1->Odczyt1->trigger();
    } else {
        panel.IgnoreKeepAlives = true;
    }
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000)) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)});
    // Back at rest: no modem waits behind the local link.
    EXPECT_EQ(CommState, stop_);
    Form1->AppIdle();
    EXPECT_FALSE(LocalLink);
    EXPECT_FALSE(Form1->Zakocz1->isVisible());
    EXPECT_TRUE(Form1->Konfiguracja2->isEnabled());
    ModemXferHooks() = TModemXferHooks();
}

INSTANTIATE_TEST_SUITE_P(Silence, LocalPanelLost,
                         ::testing::Values(LostCase{"KeepAlives", false, "Centrala nie odpowiada!"},
                                           LostCase{"Read", true, "Centrala alarmowa nie odpowiada."}),
                         [](const auto &i) { return std::string(i.param.name); });

// Over the service port too, the first byte of a read's reply, or its header cut
// short, is awaited only as long as the rest of the longest reply takes at the
// link's speed (plus a margin), once; then the read is asked again and goes on.
struct LocalBegunCase {
    const char *name;
    bool kv5;
    QByteArray bytes;
    int longest;  // a whole read reply (WB 3 and the byte its handler needs behind it; a KV-5 "rd")
};
class LocalBegunReply : public LocalSession, public ::testing::WithParamInterface<LocalBegunCase> {};

TEST_P(LocalBegunReply, IsAwaitedForItsRestOnlyThenTheReadIsAskedAgain)
{
    const LocalBegunCase c = GetParam();
    panel.Type = c.kv5 ? 80 : 100;
    panel.Kv5Table = 2;
    line.Baud = 2400;
    ModemXferHooks().settleMs = 0;
    Connect(c.kv5);
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 4000)) << Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    shown.clear();
    const int restMs = LineMs(SerialPort->Comm(), c.longest);
    const int interval = std::max(1000, 2 * restMs + 700);
    ModemXferHooks().readTimeoutMs = ModemXferHooks().kv5ReadTimeoutMs = interval;
    panel.Reset();
    if (c.kv5) panel.Kv5SilentAt = {0};
    else panel.SilentAt = {0};
    QElapsedTimer clock;
    clock.start();
    QList<qint64> at, lost;  // each read request's write, and what the loop had lost by then
    TLoopGaps loop(10);
    QStringList memoAtResend;
    const auto conn = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (!b.startsWith(QByteArray("\x01\x01\x01", 3))) return;
        at << clock.elapsed();
        lost << loop.LostMs();
        if (at.size() == 1) {
            LogClear();
            QTimer::singleShot(100, [&] { pty.Write(c.bytes); });
        } else if (at.size() == 2) {
            memoAtResend = FormModProc->Memo1->Lines().List();
        }
    });
    Form1->AppIdle();
    ASSERT_TRUE(Form1->Odczyt1->isEnabled());
    Form1->Odczyt1->trigger();
    ASSERT_TRUE(WaitFor([&] { return at.size() >= 2; }, 6 * interval)) << Log().toStdString();
    QObject::disconnect(conn);
    const QString log = Log();
    const qint64 gap = at[1] - at[0];
    EXPECT_GE(gap, interval - 20);
    // The rest's line time, the margin and what the loop lost between the two writes.
    EXPECT_LT(gap, interval + restMs + 100 + 400 + (lost[1] - lost[0])) << "lost " << lost[1] - lost[0] << "\n" << log.toStdString();
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), 1) << log.toStdString();
    EXPECT_TRUE(memoAtResend.contains("Brak odpowiedzi.")) << memoAtResend.join('|').toStdString();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 20000)) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(LocalLink);
    ModemXferHooks() = TModemXferHooks();
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LocalBegunReply,
    ::testing::Values(LocalBegunCase{"Kv6FirstByte", false, QByteArray("\x01", 1), ModemReplyHeader + 128 + 1},
                      LocalBegunCase{"Kv6HeaderCutShort", false, QByteArray("\x01OK").append(QByteArray(12, '\x33')),
                                     ModemReplyHeader + 128 + 1},
                      LocalBegunCase{"Kv5FirstByte", true, QByteArray("\x01", 1), 38},
                      LocalBegunCase{"Kv5CutShort", true, QByteArray("\x01rd").append(QByteArray(20, '\x33')), 38}),
    [](const auto &i) { return std::string(i.param.name); });
