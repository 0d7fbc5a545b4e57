// The receive loop of the module editor over the real port component.
#include "tests/comm/LinkFixture.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "tests/devices/CmxModule.h"

class CmxReceive : public LinkTest {};

TEST_F(CmxReceive, NoiseSplitJoinedBadThenGoodAndUnfinishedFrames)
{
    ResetCmxValues();
    TFormCMX4::TickMs = 100000;  // no session ticks: only what arrives acts
    TFormCMX4 form;
    form.show();
    DeviceType = 244;
    // Noise before the first "$".
    Feed(QByteArray("\x11garbage") + TCmxModule::Frame(QByteArray::fromHex("80342E3039")));
    EXPECT_EQ(form.ModuleVersion, QStringLiteral("4.09"));
    EXPECT_EQ(form.Countdown(), 5);

    // A bad frame and a good one in one arrival: the bad one is dropped, the good one acts.
    QByteArray bad = TCmxModule::Frame(QByteArray::fromHex("81"));
    bad[3] = bad[3] == '0' ? '1' : '0';
    Feed(bad + TCmxModule::Frame(QByteArray::fromHex("85010203")));
    EXPECT_TRUE(form.LoggedIn);
    EXPECT_EQ(form.Countdown(), 10);
    EXPECT_EQ(form.Li[0]->Caption(), QStringLiteral("I"));
    EXPECT_EQ(form.Lo[1]->Caption(), QStringLiteral("O"));
    EXPECT_TRUE(LogLines().join('\n').contains(QStringLiteral("Rx bad CRC: ")));

    // A frame split over two arrivals acts when its CR LF comes; lower-case digits decode.
    const QByteArray ext = TCmxModule::Frame(QByteArray(1, char(0x8D)) + QByteArray(28, '\0'), true);
    Feed(ext.left(10));
    EXPECT_TRUE(form.Label16->Caption().isEmpty());
    Feed(ext.mid(10));
    EXPECT_TRUE(form.Label16->Caption().startsWith(QStringLiteral("8D 00 ")));

    // Without CR LF a frame waits in the ring.
    Feed("$059A");
    EXPECT_EQ(link.Available(), 5);
    Feed("\r\n");
    EXPECT_EQ(link.Available(), 0);
    TFormCMX4::TickMs = 500;
}

// A block answer names no block: one that comes when no read runs, or late while the next
// block is read, may carry secrets and is logged with them masked.
TEST_F(CmxReceive, LateBlockAnswersAreLoggedMasked)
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
    form.ReadBlock = 48;               // block 47 (752-767) holds the download password
    Feed(TCmxModule::Frame(secret));
    const QString log = LogLines().join('\n');
    EXPECT_FALSE(log.contains(QStringLiteral("35 36 37 38"))) << log.toStdString();  // 756-759
    EXPECT_FALSE(log.contains(QStringLiteral("33 35 33 36"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Rx OK: 83 * * * * * * * * * * * * * * * * ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Rx OK: 83 31 32 33 34 * ")));
    TFormCMX4::TickMs = 500;
}
