// The main window with the receiver editor, the port on a pseudo-terminal
// with the VO-2D/RU-4D stand-in.
#pragma once
#include "tests/devices/WrReceiver.h"
#include "tests/wireless/WirelessFixture.h"
#include "wireless/RadioTable.h"
#include "wireless/UnitRadio.h"

class RadioTest : public WirelessWindowTest {
protected:
    void SetUp() override
    {
        WirelessWindowTest::SetUp();
        if (HasFatalFailure()) return;
        TFormRadio::NameListDir = tmp.path();
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    }
    void TearDown() override
    {
        if (FormRadio) FormRadio->close();
        WirelessWindowTest::TearDown();
    }
    void Open()
    {
        Form1->ObdiornikradiowyWR24K1Click(nullptr);
        ASSERT_NE(FormRadio, nullptr);
        FormRadio->Session().EndPauseMs = 5;
        FormRadio->T1->SetInterval(100000);  // the idle poll only where a test wants it
    }
    // Remotes 1..n with serial numbers 1000 + n.
    void Fill(int n)
    {
        for (int k = 1; k <= n; ++k) dev.SetRemote(k, 1000 + k, k % 4, std::uint16_t(10 * k));
    }
    bool WaitShown(const QString &text, int ms = 20000)
    {
        return WaitFor([&] { return shown.contains(text); }, ms);
    }
    bool TableEqualsDevice(int upTo) const
    {
        for (int n = 1; n <= upTo; ++n)
            if (!std::equal(dev.Records[std::size_t(n)].begin(), dev.Records[std::size_t(n)].end(),
                            RemoteTable[n].begin()))
                return false;
        return true;
    }
    TWrReceiver dev{pty};
};
