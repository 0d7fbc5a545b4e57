// The main window with the receiver editor, the port on a pseudo-terminal
// with the VO-2D/RU-4D stand-in.
#pragma once
#include <functional>
#include <QRegularExpression>
#include "core/CommLog.h"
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
    // A press as the user makes it, made again when its answer was lost on the way: the
    // stand-in, starved with the program on a loaded machine, heard a poll only after the
    // program had sent the next one, and what came before that poll's write was dropped
    // with the press in it. True once cond holds; lost counts the presses lost so.
    bool Press(std::uint32_t serial, std::uint16_t counter, const std::function<bool()> &cond, bool low = false,
               int *lost = nullptr)
    {
        static const QRegularExpression drop(QStringLiteral("^Rx: (\\d+) bytes from before the request dropped"));
        for (int tries = 0; tries < 3; ++tries) {
            const qint64 mark = LogDroppedLines() + LogLines().size();
            const auto dropped = [&] {
                for (qint64 i = std::max<qint64>(0, mark - LogDroppedLines()); i < LogLines().size(); ++i) {
                    const auto m = drop.match(LogLines()[int(i)]);
                    if (m.hasMatch() && m.captured(1).toInt() >= RadioAnswerLen) return true;
                }
                return false;
            };
            dev.Press(serial, counter, low);
            if (WaitFor([&] { return cond() || dropped(); }, StateWaitMs) && cond()) return true;
            if (!dropped() || WaitFor(cond, 500)) return cond();
            if (lost) ++*lost;
            dev.ForgetPresses();
        }
        return false;
    }
    TWrReceiver dev{pty};
};
