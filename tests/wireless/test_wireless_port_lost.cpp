// The adapter pulled out while a wireless wait dialog stands on the port: learning a remote
// (modal over the receiver editor) and the new wireless device (over the controller window).
// The dialog closes as its own cancel closes it, writes nothing, and the loss is said once.
#include <memory>
#include <QTimer>
#include "tests/devices/Tru100.h"
#include "tests/devices/WrReceiver.h"
#include "tests/wireless/WirelessFixture.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitNowaCz.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

namespace {
enum class WirelessWait { RemoteLearning, NewDevice };
struct WirelessWaitCase {
    const char *name;
    WirelessWait wait;
};
class WirelessPortLost : public WirelessWindowTest, public ::testing::WithParamInterface<WirelessWaitCase> {
protected:
    void TearDown() override
    {
        if (FormRadio) FormRadio->close();
        WirelessWindowTest::TearDown();
    }
};
}  // namespace

TEST_P(WirelessPortLost, TheDialogClosesAndTheLossIsSaidOnce)
{
    const WirelessWaitCase c = GetParam();
    const bool learning = c.wait == WirelessWait::RemoteLearning;
    std::unique_ptr<TWrReceiver> receiver;
    std::unique_ptr<TTru100> controller;
    QWidget *dialog = nullptr;
    if (learning) {
        receiver = std::make_unique<TWrReceiver>(pty);
        TFormRadio::NameListDir = tmp.path();
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        Form1->ObdiornikradiowyWR24K1Click(nullptr);
        ASSERT_NE(FormRadio, nullptr);
        dialog = FormNewPlt;
    } else {
        controller = std::make_unique<TTru100>(pty);
        Form1->Zuruvurad1Click(nullptr);
        ASSERT_NE(FormRbz, nullptr);
        FormRbz->Session().EndPauseMs = 20;
        ASSERT_TRUE(WaitFor([] { return !FormRbz->ControllerVersion.isEmpty() && CommState == stop_ && DataReadDone; }, 15000));
        dialog = FormNowaCz;
    }
    ASSERT_NE(dialog, nullptr);
    QList<bool> dialogUp;  // whether the dialog still showed when each box was asked
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        shown << t;
        dialogUp << dialog->isVisible();
        return int(T10Dlg::No);
    });
    const int written = controller ? int(controller->Written.size()) : 0;
    bool closed = false;
    const auto pullOut = [&] {
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }, 2000));
        Pump(300);
        pty.CloseMaster();
        closed = WaitFor([&] { return !dialog->isVisible(); }, 5000);
        if (!closed) dialog->close();  // left standing: ended here, so that the test goes on
    };
    if (learning) {
        QTimer::singleShot(0, pullOut);
        FormRadio->BitBtnNowyClick();
    } else {
        FormRbz->BitBtn5Click();
        pullOut();
    }
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 3000));
    Pump(500);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Port: Com2 został odłączony - transmisję przerwano.")});
    EXPECT_EQ(dialogUp, QList<bool>{false});
    EXPECT_FALSE(SerialPort->Comm().Opened());
    EXPECT_EQ(CommState, stop_);
    if (learning) {
        EXPECT_FALSE(FormNewPlt->Timer1->Enabled());
    } else {
        EXPECT_FALSE(FormNowaCz->Timer1->Enabled());
        EXPECT_EQ(int(controller->Written.size()), written);
        EXPECT_EQ(RbzWriteBlockNo, RbzNoPass);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WirelessPortLost,
                         ::testing::Values(WirelessWaitCase{"RemoteLearning", WirelessWait::RemoteLearning},
                                           WirelessWaitCase{"NewWirelessDevice", WirelessWait::NewDevice}),
                         [](const auto &i) { return std::string(i.param.name); });
