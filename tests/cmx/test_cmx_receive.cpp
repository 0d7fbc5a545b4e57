// The receive loop of the module editor over the real port component.
#include "tests/comm/LinkFixture.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "tests/devices/CmxModule.h"

class CmxReceive : public LinkTest {
protected:
    // One tick of a logged-in session asks the identified module for its status; the countdown
    // of a fresh identification drops the log-in, which the status answer then brings back.
    static void AskStatus(TFormCMX4 &form)
    {
        form.Session().LoggedIn = true;
        form.Session().Timer1Timer();
        ASSERT_FALSE(form.Session().LoggedIn);
    }
    // The request the program handed to the port is written out: its answer may come.
    void Written()
    {
        WaitFor([&] { return !link.RequestWaiting() && link.WriterIdle(); }, 2000);
        Pump(10);
    }
};

TEST_F(CmxReceive, NoiseSplitJoinedBadThenGoodAndUnfinishedFrames)
{
    ResetCmxValues();
    TFormCMX4::TickMs = 100000;  // no session ticks: only what arrives acts
    TFormCMX4 form;
    form.show();
    DeviceType = 244;
    // An answer that comes before any request answers none.
    Feed(TCmxModule::Frame(QByteArray::fromHex("80342E3039")));
    EXPECT_TRUE(form.Session().ModuleVersion.isEmpty());
    // Noise before the first "$".
    form.BitBtn4Click();
    Written();
    Feed(QByteArray("\x11garbage") + TCmxModule::Frame(QByteArray::fromHex("80342E3039")));
    EXPECT_EQ(form.Session().ModuleVersion, QStringLiteral("4.09"));
    EXPECT_EQ(form.Session().LoginCountdown, 5);
    CmxStatusToggle = 1;  // the plain status first
    AskStatus(form);
    Written();

    // A bad frame and a good one in one arrival: the bad one is dropped, the good one acts.
    QByteArray bad = TCmxModule::Frame(QByteArray::fromHex("85000000"));
    bad[3] = bad[3] == '0' ? '1' : '0';
    Feed(bad + TCmxModule::Frame(QByteArray::fromHex("85010203")));
    EXPECT_TRUE(form.Session().LoggedIn);
    EXPECT_EQ(form.Session().LoginCountdown, 10);
    EXPECT_EQ(form.Li[0]->Caption(), QStringLiteral("I"));
    EXPECT_EQ(form.Lo[1]->Caption(), QStringLiteral("O"));
    EXPECT_TRUE(LogLines().join('\n').contains(QStringLiteral("a damaged answer dropped")));

    // A frame split over two arrivals acts when its CR LF comes; lower-case digits decode.
    form.Session().Timer1Timer();  // the extended status now
    Written();
    const QByteArray ext = TCmxModule::Frame(QByteArray(1, char(0x8D)) + QByteArray(28, '\0'), true);
    Feed(ext.left(10));
    EXPECT_TRUE(form.Label16->Caption().isEmpty());
    EXPECT_EQ(link.Available(), 10);  // a begun answer waits in the ring
    Feed(ext.mid(10));
    EXPECT_TRUE(form.Label16->Caption().startsWith(QStringLiteral("8D 00 ")));
    EXPECT_EQ(link.Available(), 0);
    TFormCMX4::TickMs = 500;
}

// A block answer names no block: one that comes when no read runs answers nothing and is
// dropped unlogged; the answer to a block's request is logged with the block's secrets masked.
TEST_F(CmxReceive, BlockAnswersAreLoggedMasked)
{
    ResetCmxValues();
    TFormCMX4::DataVersion.clear();
    TFormCMX4::TickMs = 100000;
    TFormCMX4 form;
    form.ApplyModuleVersion(QStringLiteral("4.09"));
    form.show();
    DeviceType = 244;
    const QByteArray secret = QByteArray::fromHex("8331323334353637383940414243444546");
    LogClear();
    Feed(TCmxModule::Frame(secret));  // no read runs
    EXPECT_FALSE(LogLines().join('\n').contains(QStringLiteral("Rx OK")));
    form.Session().ReadBlock = 47;               // block 47 (752-767) holds the download password
    form.Session().CmxSendReadBlock(47);
    Written();
    Feed(TCmxModule::Frame(secret));
    const QString log = LogLines().join('\n');
    EXPECT_FALSE(log.contains(QStringLiteral("35 36 37 38"))) << log.toStdString();  // 756-759
    EXPECT_FALSE(log.contains(QStringLiteral("33 35 33 36"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Rx OK: 83 31 32 33 34 * "))) << log.toStdString();
    TFormCMX4::TickMs = 500;
}

// A frame cut short on the line and the next frame, in one arrival or two: a
// frame holds no "$" but its first, so the cut one is dropped alone and the
// next one acts, whatever the check sum of the two counted as one.
class CmxCutFrame : public CmxReceive, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(CmxCutFrame, IsDroppedAndTheFrameAfterItActs)
{
    const auto [cutAt, together] = GetParam();
    ResetCmxValues();
    TFormCMX4::TickMs = 100000;  // no session ticks: only what arrives acts
    TFormCMX4 form;
    form.show();
    DeviceType = 244;
    form.BitBtn4Click();
    Written();
    Feed(TCmxModule::Frame(QByteArray::fromHex("80342E3039")));
    ASSERT_EQ(form.Session().ModuleVersion, QStringLiteral("4.09"));
    CmxStatusToggle = 1;  // the plain status
    AskStatus(form);
    Written();
    const QByteArray stale = TCmxModule::Frame(QByteArray::fromHex("85000000"));
    const QByteArray good = TCmxModule::Frame(QByteArray::fromHex("85010203"));
    const QByteArray cut = stale.left(cutAt < 0 ? stale.size() + cutAt : cutAt);
    LogClear();
    if (together) {
        Feed(cut + good);
    } else {
        Feed(cut);
        Feed(good);
    }
    const QString log = LogLines().join('\n');
    EXPECT_TRUE(form.Session().LoggedIn) << log.toStdString();
    EXPECT_EQ(form.Li[0]->Caption(), QStringLiteral("I"));
    EXPECT_EQ(form.Lo[1]->Caption(), QStringLiteral("O"));
    EXPECT_EQ(link.Available(), 0);
    // The cut one was never taken, with the good one or alone.
    EXPECT_EQ(log.count(QStringLiteral("Rx OK: 85 ")), 1) << log.toStdString();
    TFormCMX4::TickMs = 500;
}

// Cut after the "$", inside the code, inside the data, before its CR LF, between CR and LF.
INSTANTIATE_TEST_SUITE_P(Cuts, CmxCutFrame,
    ::testing::Combine(::testing::Values(1, 3, 6, -2, -1), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>> &i) {
        const int at = std::get<0>(i.param);
        return (at < 0 ? "EndMinus" + std::to_string(-at) : "After" + std::to_string(at)) +
               (std::get<1>(i.param) ? "_OneArrival" : "_TwoArrivals");
    });
