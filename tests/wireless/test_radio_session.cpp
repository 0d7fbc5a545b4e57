// The receiver session with no editor window: a host of the test's own, the
// main window's response timer and the stand-in over the real port component.
// What the receiver heard and what the host was told, in order.
#include <QDebug>
#include "comm/Exchange.h"
#include "comm/SerialLink.h"
#include "core/WindowHost.h"
#include "tests/devices/LineChaos.h"
#include "tests/devices/WrReceiver.h"
#include "tests/wireless/WirelessFixture.h"
#include "wireless/RadioSession.h"
#include "wireless/UnitRadio.h"

namespace {
class RadioSessionTest : public WirelessWindowTest {
protected:
    void SetUp() override
    {
        WirelessWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        ASSERT_EQ(FormRadio, nullptr);
        session = std::make_unique<TRadioSession>();
        session->EndPauseMs = 5;
        TRadioHost h;
        h.Active = [] { return true; };
        h.Caption = [this](int label, const QString &t) { calls << QStringLiteral("Caption%1 %2").arg(label).arg(t); };
        h.ShowRemoteList = [this] { calls << QStringLiteral("List"); };
        h.ShowChannels = [this] { calls << QStringLiteral("Channels"); };
        h.ShowChannelModes = [this] { calls << QStringLiteral("Modes"); };
        h.ListLater = [this] { calls << QStringLiteral("ListLater"); };
        h.ReadEnabled = [this](bool on) { calls << QStringLiteral("Read %1").arg(on); };
        h.WriteEnabled = [this](bool on) { calls << QStringLiteral("Write %1").arg(on); };
        h.RemoteName = [](const TRemoteRecord &r) { return QStringLiteral("R%1").arg(RemoteSerial(r)); };
        session->SetHost(h);
        session->Attach();
        deferred = WindowHost().ShowDeferredMessage;
        WindowHost().ShowDeferredMessage = [this] {
            calls << QStringLiteral("Box");
            if (deferred) deferred();
        };
    }
    void TearDown() override
    {
        WindowHost().ShowDeferredMessage = deferred;
        session.reset();
        WirelessWindowTest::TearDown();
    }
    // Remotes 1..n with serial numbers 2000 + n; the channel times and modes.
    void Fill(int n)
    {
        dev.Records[0] = {5, 6, 7, 8, 0x09, 0x00};
        for (int k = 1; k <= n; ++k) dev.SetRemote(k, 2000 + k, k % 4, std::uint16_t(7 * k));
    }
    bool Ended()
    {
        return WaitFor([&] { return session->PassDone && calls.contains(QStringLiteral("Box")) && !shown.isEmpty(); }, StateWaitMs);
    }
    // The host's calls of these kinds, in order.
    QStringList Only(const QStringList &kinds) const
    {
        QStringList l;
        for (const QString &c : calls)
            for (const QString &k : kinds)
                if (c.startsWith(k)) {
                    l << c;
                    break;
                }
        return l;
    }
    QList<int> Asked(char kind) const
    {
        QList<int> l;
        for (const auto &op : dev.Ops)
            if (op.Kind == kind) l << op.Record;
        return l;
    }
    TWrReceiver dev{pty};
    std::unique_ptr<TRadioSession> session;
    QStringList calls;
    std::function<void()> deferred;
};
}  // namespace

// A read and a write of one changed remote, without the window.
TEST_F(RadioSessionTest, ReadsAndWritesThroughItsHost)
{
    Fill(3);
    session->StartRead();
    EXPECT_EQ(CommState, radio_transfer_);
    ASSERT_TRUE(Ended()) << calls.join('|').toStdString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Koniec zapisu/odczytu")});
    // The receiver heard the read requests of records 0-4 and nothing else.
    QList<QByteArray> expected;
    for (int n = 0; n <= 4; ++n) expected << RadioReadRequest(n);
    EXPECT_EQ(dev.Requests, expected);
    for (int n = 0; n <= 4; ++n)
        EXPECT_TRUE(std::equal(dev.Records[std::size_t(n)].begin(), dev.Records[std::size_t(n)].end(), RemoteTable[n].begin())) << n;
    EXPECT_EQ(RemoteRecordName(RemoteTable[2]), QStringLiteral("R2002"));
    EXPECT_TRUE(session->FourChannel);
    QStringList read{QStringLiteral("Read 0")};
    for (int n = 0; n <= 4; ++n) read << QStringLiteral("Caption1 Read:%1").arg(n) << QStringLiteral("Caption2 Rx:%1").arg(n);
    read << QStringLiteral("Read 1") << QStringLiteral("Write 1") << QStringLiteral("Box");
    EXPECT_EQ(Only({"Read", "Write", "Caption", "Box"}), read);
    // The channel modes with record 0; the list and the channels shown before the box.
    EXPECT_EQ(calls.indexOf(QStringLiteral("Modes")), calls.indexOf(QStringLiteral("Caption2 Rx:0")) + 1);
    EXPECT_EQ(calls.mid(calls.size() - 3), (QStringList{"List", "Channels", "Box"}));
    EXPECT_EQ(CommState, stop_);

    // Remote 2 given another option: written, then read back, and nothing else.
    calls.clear();
    shown.clear();
    dev.Requests.clear();
    TRemoteRecord &r = RemoteTable[2];
    r[0] = std::uint8_t((r[0] & 0x0F) | 3 << 4);
    r[rr::InSync] = 0;
    session->StartWrite();
    ASSERT_TRUE(Ended()) << calls.join('|').toStdString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Koniec zapisu/odczytu")});
    EXPECT_EQ(dev.Requests, (QList<QByteArray>{RadioWriteRequest(2, r.data()), RadioReadRequest(2)}));
    EXPECT_TRUE(std::equal(dev.Records[2].begin(), dev.Records[2].end(), r.begin()));
    EXPECT_EQ(r[rr::InSync], 1);
    EXPECT_EQ(Only({"Read", "Write", "Caption", "Box"}),
              (QStringList{"Write 0", "Caption1 Write:2", "Caption2 Rx:2", "Read 1", "Write 1", "Box"}));
}

// Line faults on record 1's answer, without the window: a doubled answer is taken once,
// a late one past the interval is asked again by the main window's response timer and
// its late copy taken for no other record.
namespace {
struct SessionFaultCase {
    const char *name;
    TChaosFault fault;
    int asks1;  // requests of record 1 at least
};
class RadioSessionFault : public RadioSessionTest, public ::testing::WithParamInterface<SessionFaultCase> {};
}  // namespace

TEST_P(RadioSessionFault, EveryRecordIsTheReceiversAndTheHostToldOnce)
{
    const SessionFaultCase c = GetParam();
    Fill(5);
    TLineChaos chaos(pty);
    chaos.Begin(1, {});
    chaos.Arm(1, c.fault);
    session->StartRead();
    ASSERT_TRUE(Ended()) << calls.join('|').toStdString() << chaos.Journal().toStdString();
    // Until a late copy has come and the line is quiet: it would be taken for another record now.
    ASSERT_TRUE(WaitFor([&] {
        return chaos.Idle() && SerialPort->PortInput().isEmpty() && SerialPort->MsSinceInput() > 2 * TExchangeLink::QuietMs();
    }, 20000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Koniec zapisu/odczytu")});
    EXPECT_EQ(calls.count(QStringLiteral("Box")), 1);
    for (int n = 0; n <= 6; ++n)
        EXPECT_TRUE(std::equal(dev.Records[std::size_t(n)].begin(), dev.Records[std::size_t(n)].end(), RemoteTable[n].begin()))
            << n << chaos.Journal().toStdString();
    const QList<int> asked = Asked('R');
    EXPECT_EQ(asked.first(), 0);
    EXPECT_EQ(asked.last(), 6) << QDebug::toString(asked).toStdString();
    EXPECT_GE(asked.count(1), c.asks1) << QDebug::toString(asked).toStdString();
    // Each record's answer shown once its request went out.
    const QStringList captions = Only({"Caption"});
    for (int n = 0; n <= 6; ++n) {
        const int sent = captions.indexOf(QStringLiteral("Caption1 Read:%1").arg(n));
        ASSERT_GE(sent, 0) << n;
        EXPECT_GT(captions.indexOf(QStringLiteral("Caption2 Rx:%1").arg(n), sent), sent) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RadioSessionFault,
                         ::testing::Values(SessionFaultCase{"Doubled", TChaosFault(TChaosKind::Twice, 0, 0), 1},
                                           SessionFaultCase{"LatePastTheInterval", TChaosFault(TChaosKind::Late, 0, 700), 2}),
                         [](const auto &i) { return std::string(i.param.name); });
