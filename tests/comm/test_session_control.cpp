// Session control through the main window: the response timer's fallback,
// the configuration command's reopening and the port toggle with its lamp,
// over the real port component on pseudo-terminals.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>
#include "comm/Kv10Rs.h"
#include "comm/SerialLink.h"
#include "comm/UnitKonf.h"
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/VclGauge.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/Pty.h"

namespace {
class SessionControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(rsPty.Ok());
        ASSERT_TRUE(modemPty.Ok());
        rsPty.Attach("Com2");
        modemPty.Attach("Com4");
        CreateStartupWindows();
        CurrentUser = 1;  // logged in: the first idle run asks nothing
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            shown << t;
            kinds << k;
            return int(T10Dlg::Yes);
        });
        SerialPort->SetWriterPauses(5, 0);
        SerialPort->SetHangUpDelays(0, 0);
        Form1->PortRS.SetName("Com2");
        Form1->ModemRS.SetName("Com4");
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    void Mouse(QEvent::Type type)
    {
        QMouseEvent e(type, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1->Label1, &e);
    }

    TPty rsPty;
    TPty modemPty;
    QStringList shown;
    QList<T10Dlg::Kind> kinds;
};
}  // namespace

struct TimerCase {
    const char *name;
    int deviceType;
    TCommState state;
    bool cts;
    int expiries;
    TCommState after;  // the state once the expiries have run
    bool givesUp;
};

void PrintTo(const TimerCase &c, std::ostream *os) { *os << c.name; }

class ResponseTimer : public SessionControl, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ResponseTimer, SixthCountedExpiryFallsBackAndCtsDownNeverGivesUp)
{
    const TimerCase &c = GetParam();
    DeviceType = static_cast<TDeviceType>(c.deviceType);
    CommState = c.state;
    // The step timed out is that of block 0 (an earlier test's event read leaves block 7).
    RsReadBlock = 0;
    RsWriteBlock = 0;
    SerialPort->Cts = c.cts;  // both ports closed: the state is not refreshed from a port
    for (int i = 0; i < c.expiries; ++i) {
        Form1->TmrRsToutTimer();
        // The resend leaves (dropped on the closed port) before the next expiry.
        ASSERT_TRUE(WaitFor([] { return SerialPort->WriterIdle(); })) << i;
    }
    // The box is shown outside the timer's handler, a moment later.
    if (c.givesUp) { ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && !Form1->TimerMSG->isActive(); })); }
    EXPECT_FALSE(Form1->TimerMSG->isActive());
    EXPECT_EQ(CommState, c.after);
    EXPECT_EQ(LogLines().filter("Rs Timeout, cnt=").size(), c.givesUp ? 6 : c.expiries);
    if (c.givesUp) {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], QStringLiteral("Centrala alarmowa nie odpowiada."));
        EXPECT_EQ(kinds[0], T10Dlg::Error);
        EXPECT_FALSE(Form1->TmrRsTout->isActive());
        EXPECT_EQ(Form1->TmrRsToutTag, 0);
    } else {
        EXPECT_TRUE(shown.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ResponseTimer, ::testing::Values(
    TimerCase{"Kv10Read", 6, odczyt_, true, 6, stop_, true},
    TimerCase{"Kv10ReadCtsDownStillCounts", 6, zapis_, false, 6, stop_, true},
    TimerCase{"SessionRead", 6, modem_odczyt_, true, 6, modem_, true},
    TimerCase{"Kv5CtsDown", 80, modem_odczyt_, false, 20, modem_odczyt_, false},
    TimerCase{"Kv6CtsDown", 98, modem_zapis_, false, 20, modem_zapis_, false}),
    [](const ::testing::TestParamInfo<TimerCase> &i) { return std::string(i.param.name); });

TEST_F(SessionControl, ConfigurationReopensThePortThatWasOpen)
{
    for (bool modem : {false, true}) {
        SCOPED_TRACE(modem);
        TPortRecord &open = modem ? Form1->ModemRS : Form1->PortRS;
        TPortRecord &other = modem ? Form1->PortRS : Form1->ModemRS;
        ASSERT_TRUE(Form1->OpenPort(open, true));
        bool dialogShown = false;
        QTimer::singleShot(0, FormKonf, [&] {
            dialogShown = true;
            EXPECT_FALSE(SerialPort->Comm().Opened());  // both closed while the dialog shows
            FormKonf->reject();
        });
        Form1->ToolButtonKonfClick(Form1->ToolButtonKonf);
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(Form1->PortOpen(open));
        EXPECT_FALSE(Form1->PortOpen(other));
        EXPECT_EQ(TComm64::DevicePath(SerialPort->Comm().DeviceName), TComm64::DevicePath(open.Name()));
        Form1->ClosePort(open);
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SessionControl, PortToggleOnTheLampClosesAndReopensAndPaintsIt)
{
    // The lamp follows the link state once the status is shown.
    const auto lampIs = [](std::uint32_t back, std::uint32_t fore) {
        return WaitFor([&] { return Form1->G2->BackColor() == back && Form1->G2->ForeColor() == fore; });
    };
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, true));
    EXPECT_TRUE(lampIs(LinkColor::clGreen, LinkColor::clYellow));  // 4800
    EXPECT_TRUE(WaitFor([] { return Form1->StatusText(0) == Form1->PortRS.Name(); }));
    EXPECT_EQ(Form1->G2->BackColor(), LinkColor::clGreen);
    EXPECT_EQ(Form1->G2->ForeColor(), LinkColor::clYellow);
    Mouse(QEvent::MouseButtonPress);
    EXPECT_EQ(Form1->G2->Color(), clYellow);
    EXPECT_FALSE(Form1->PortOpen(Form1->PortRS));
    EXPECT_TRUE(lampIs(LinkColor::clGray, LinkColor::clGray));
    EXPECT_EQ(Form1->G2->BackColor(), LinkColor::clGray);
    EXPECT_EQ(Form1->G2->ForeColor(), LinkColor::clGray);
    Mouse(QEvent::MouseButtonRelease);
    EXPECT_EQ(Form1->G2->Color(), clBtnFace);
    Mouse(QEvent::MouseButtonPress);
    Mouse(QEvent::MouseButtonRelease);
    EXPECT_TRUE(Form1->PortOpen(Form1->PortRS));
    EXPECT_TRUE(lampIs(LinkColor::clGreen, LinkColor::clYellow));
    EXPECT_EQ(Form1->G2->BackColor(), LinkColor::clGreen);
    ASSERT_TRUE(WaitFor([&] { return rsPty.Received().size() >= 4 && SerialPort->WriterIdle(); }));
    EXPECT_EQ(rsPty.Received(), QByteArray("ATH\r"));  // the closing hung up once
    EXPECT_TRUE(shown.isEmpty());
}

// Refreshes in a burst (one per received batch) keep the model at once; the
// gauge shows the last of them, and the end of the transfer shows too.
TEST_F(SessionControl, TransferGaugeShowsTheLastOfABurstOfRefreshes)
{
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, true));
    CommState = odczyt_;
    SerialPort->G1.Tag = 100;
    SerialPort->G1.Max = 100;
    for (int p : {10, 20, 30, 40}) {
        SerialPort->G1.Position = p;
        SerialPort->UpdateStatus();
        EXPECT_EQ(SerialPort->G1.Position, p);
    }
    ASSERT_TRUE(WaitFor([] { return Form1->G1->value() == 40; }));
    EXPECT_EQ(Form1->G1->maximum(), 100);
    EXPECT_TRUE(Form1->G1->isTextVisible());
    EXPECT_EQ(Form1->G1->format(), Tekst(txt::GaugeRead) + QStringLiteral(": %p%"));

    SerialPort->G1.Position = 100;
    SerialPort->UpdateStatus();
    CommState = stop_;
    SerialPort->UpdateStatus();
    EXPECT_EQ(SerialPort->G1.Position, 0);
    ASSERT_TRUE(WaitFor([] { return Form1->G1->value() == 0 && !Form1->G1->isTextVisible(); }));
    EXPECT_EQ(Form1->G1->format(), QStringLiteral("%p%"));
    EXPECT_TRUE(shown.isEmpty());
}
