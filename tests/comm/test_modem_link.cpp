// Frame scrambling of the session links over a key file of the test's own,
// the builders read back by the panel stand-in, the helpers of the modem link
// and the link's pause before a hang-up.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "comm/LinkNames.h"
#include "comm/ModemLink.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "platform/T10Settings.h"
#include "shell/Kv5LinkVersion.h"
#include "tests/comm/LinkFixture.h"
#include "tests/devices/PanelSession.h"

namespace {
// Gives each test a key file of known bytes, so the expected scrambling can be worked out by
// formula. The loaded tables outlive a test, which is why TearDown loads them again without the
// setting.
class ModemKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(dir.isValid());
        // Modem entry i = i + 1; KV-5 table t entry i = (i * 3 + t + 1) | 1, label "1" t/10 t%10.
        QByteArray k;
        // The 128 modem entries come first, then 12 tables of 256, 3200 bytes in all. Modem
        // entries run from 1 to 128, so none is zero and scrambling changes each byte it covers.
        for (int i = 0; i < 128; ++i) k += char(i + 1);
        // The label sits in entries 24 to 26: table 8 holds '1', '0', '8' there, read back later
        // as "108". The other entries are forced odd, so they are never zero either.
        for (int t = 0; t < 12; ++t)
            for (int i = 0; i < 256; ++i)
                k += i == 24 ? '1' : i == 25 ? char('0' + t / 10) : i == 26 ? char('0' + t % 10) : char(((i * 3 + t + 1) | 1) & 0xFF);
        path = dir.filePath("keys.bin");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k);
        // Closing flushes the bytes to disk before LoadLinkKeys opens the file by its path.
        f.close();
        TRegistry(RegistryKey).Write(QStringLiteral("LinkKeysFile"), path);
        ASSERT_TRUE(LoadLinkKeys());
    }
    void TearDown() override
    {
        // The setting has to go before the reload, or the test's own keys would be read in again.
        TRegistry(RegistryKey).Remove(QStringLiteral("LinkKeysFile"));
        LoadLinkKeys();
        SetLinkRandomSource(nullptr);
    }
    QTemporaryDir dir;
    QString path;
};
}  // namespace

TEST_F(ModemKeys, ModemScramblerStartsAfterTheStatusEntryAndWrapsAt127)
{
    // The frame is zeros, so a scrambled byte shows the key entry itself. Status 0 uses entry 1
    // (value 2), 126 uses entry 127 (value 128), and 127 wraps to entry 0 (value 1).
    for (int s : {0, 5, 126, 127}) {
        QByteArray b(20, '\0');
        b[2] = char(s);
        ScrambleFrame(b, 19, 2);
        // Entry (s + 1) mod 128 holds value entry + 1.
        EXPECT_EQ(std::uint8_t(b[3]), std::uint8_t((s + 1) % 128 + 1)) << s;
        EXPECT_EQ(std::uint8_t(b[2]), s);
        EXPECT_EQ(b[1], 0);
        // A second pass undoes the first, which works because the status byte that picks the
        // starting entry stays in the clear.
        QByteArray c = b;
        ScrambleFrame(c, 19, 2);
        EXPECT_EQ(c, [&] { QByteArray z(20, '\0'); z[2] = char(s); return z; }());
    }
    QByteArray one(4, '\x55');
    ScrambleFrame(one, 2, 2);  // nothing after the start
    EXPECT_EQ(one, QByteArray(4, '\x55'));
}

TEST_F(ModemKeys, Kv5ScramblerUsesItsEntryFirstAndWrapsAt255)
{
    Kv5Version = 3;
    const auto &t = LinkScrambleTables(3);
    QByteArray b(4, '\0');
    b[0] = char(255);
    ScrambleFrameKv5(b, 3, 0);
    // By the key file's formula, table 3 holds 1 at entry 255, 5 at entry 0 and 7 at entry 1. The
    // entry named by the start byte is itself used first, where the modem scrambler begins one
    // later.
    EXPECT_EQ(std::uint8_t(b[1]), t[255]);
    EXPECT_EQ(std::uint8_t(b[2]), t[0]);
    EXPECT_EQ(std::uint8_t(b[3]), t[1]);
    ScrambleFrameKv5(b, 3, 0);
    EXPECT_EQ(b, QByteArray("\xFF\0\0\0", 4));
}

// With the top bit set, the low bits are the error code, so 0x89 gives 9. Both 0x80 and 0x7F
// return 0, and just the log line tells them apart.
TEST_F(ModemKeys, StatusByteReportsPanelErrors)
{
    struct C {
        std::uint8_t status;
        int code;
        const char *line;
    } cases[] = {{0x84, 4, "Hasło komputera niepoprawne!!!"},
                 {0x89, 9, "Błąd danych zegara (9)."},
                 {0x8E, 14, "Błąd danych zegara (14)."},
                 {0x8F, 15, "Błąd komunikacji (15)."},
                 {0x80, 0, "Błąd komunikacji (0)."},
                 {0x7F, 0, nullptr}};
    for (const C &c : cases) {
        LogClear();
        QByteArray b(8, '\0');
        b[0] = char(c.status);
        EXPECT_EQ(ScrambleFrame(b, 7, 0), c.code) << int(c.status);
        if (c.line) {
            ASSERT_EQ(LogLines().size(), 1);
            EXPECT_EQ(LogLines().at(0), QString::fromUtf8(c.line));
        } else {
            EXPECT_TRUE(LogLines().isEmpty());
        }
    }
}

TEST_F(ModemKeys, XorCheckAndHelpers)
{
    // Both bounds are inclusive: 01^02^04^08 is 0F, a range of one gives that byte, and a range
    // whose end lies before its start gives 0.
    const QByteArray b = QByteArray::fromHex("01020408");
    EXPECT_EQ(XorCheck(b, 0, 3), 0x0F);
    EXPECT_EQ(XorCheck(b, 2, 1), 0);
    EXPECT_EQ(XorCheck(b, 1, 1), 2);
    // D becomes W, E one comma and F three. Digits, W and commas pass through, and the other
    // characters here are dropped.
    const std::pair<const char *, const char *> dial[] = {
        {"0D22E333F4", "0W22,333,,,4"}, {"", ""}, {"ABCXYZ", ""}, {"12-34 W5,6", "1234W5,6"}};
    for (const auto &[in, out] : dial) EXPECT_EQ(DialString(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(TransferStateName(14), QStringLiteral("???"));
    EXPECT_EQ(TransferStateName(16), QStringLiteral("???"));
    EXPECT_EQ(TransferStateName(0x8A), QStringLiteral("modem_odczyt_"));
    Kv5Version = 11;
    EXPECT_EQ(Kv5LinkVersion(), QStringLiteral("111"));
    Kv5Version = 8;
    EXPECT_EQ(Kv5TableLabel(8), QStringLiteral("108"));
}

TEST_F(ModemKeys, BuiltFramesAreReadBackByThePanel)
{
    TPanelSession panel(path);
    ASSERT_TRUE(panel.KeysOk());
    // 167 mod 127 is 40, the status byte expected at index 6 below.
    SetLinkRandomSource([] { return 127 + 40; });  // drawn into 0..126
    const std::uint8_t pwd[3] = {0x9A, 0xBC, 0xDE};
    QByteArray f = BuildModemFrame('1', '*', '*', pwd);
    ASSERT_EQ(f.size(), 21);
    EXPECT_EQ(std::uint8_t(f[6]), 40);
    EXPECT_EQ(f[17], '!');               // in the clear
    EXPECT_NE(f.mid(7, 3), QByteArray::fromHex("9ABCDE"));
    EXPECT_EQ(f.right(3), QByteArray(3, char(0xFF)));
    // Unscrambling covers bytes 7 to 16. Bytes 10 to 16 then repeat bytes 3 to 9, status and
    // password included.
    panel.Modem(f, 16, 6);
    EXPECT_EQ(f.mid(7, 3), QByteArray::fromHex("9ABCDE"));
    EXPECT_EQ(f.mid(10, 7), f.mid(3, 7));

    // The data occupy bytes 18 to 145, followed by the three closing bytes. Scrambling now runs
    // from byte 7 through 145, so it takes in byte 17, which the short frame leaves clear.
    QByteArray d = BuildModemFrame(0xA5, 3, 7, pwd, QByteArray(128, 'x'));
    ASSERT_EQ(d.size(), 18 + 128 + 3);
    EXPECT_NE(d[17], '=');               // "=" and the data are scrambled
    panel.Modem(d, 17 + 128, 6);
    EXPECT_EQ(d[17], '=');
    EXPECT_EQ(d.mid(18, 128), QByteArray(128, 'x'));

    Kv5Version = 5;
    QByteArray k = BuildKv5Frame("ST", QByteArray::fromHex("0011223344556677"));
    ASSERT_EQ(k.size(), 18);
    // The check is kept from byte 14, just past the scrambled range. It covers bytes 3 to 13 in
    // plain form, so it can be compared only after the panel has unscrambled them.
    const std::uint8_t check = std::uint8_t(k[14]);
    EXPECT_NE(k.mid(6, 8), QByteArray::fromHex("0011223344556677"));
    panel.Kv5(k, 13, 5, 5);
    EXPECT_EQ(k.mid(6, 8), QByteArray::fromHex("0011223344556677"));
    EXPECT_EQ(XorCheck(k, 3, 13), check);  // computed before scrambling, sent in the clear
}

// Uses no fixture, as it needs a setting that names an absent file. Loading then fails and does
// not fall back on the shipped file; removing the setting and loading again leaves usable tables
// for later tests.
TEST(ModemKeysMissing, NoFileMeansNoTables)
{
    TRegistry(RegistryKey).Write(QStringLiteral("LinkKeysFile"), QStringLiteral("/nonexistent/keys.bin"));
    EXPECT_FALSE(LoadLinkKeys());
    EXPECT_FALSE(LinkKeysAvailable());
    EXPECT_TRUE(Kv5LinkVersion().isEmpty());
    TRegistry(RegistryKey).Remove(QStringLiteral("LinkKeysFile"));
    EXPECT_TRUE(LoadLinkKeys());  // the shipped file beside the program
    EXPECT_EQ(Kv5TableLabel(0), QStringLiteral("100"));
    EXPECT_EQ(Kv5TableLabel(11), QStringLiteral("111"));
}

// The pause of a hang-up: a frame handed to Send just before goes out first,
// and no receive handler runs while the line waits.
TEST_F(LinkTest, HangUpWritesPendingBytesFirstAndRunsNoHandlerInItsPause)
{
    RecordRoutes();
    link.SetWriterPauses(200, 0);
    // The two delays add up to 160 ms, so the 150 ms floor checked below leaves a little slack for
    // the timer.
    link.SetHangUpDelays(80, 80);
    CommState = odczyt_;
    link.Send(QByteArray("\x01RD.PCF0\r"));
    bool handlerDuring = false;
    // The reply is due at 30 ms and the look at the routes at 70 ms, both inside the 160 ms pause.
    QTimer::singleShot(30, [&] {
        pty.Write(QByteArray("\x01OK.PCF0"));
        QTimer::singleShot(40, [&] { handlerDuring = !routed.isEmpty(); });
    });
    QElapsedTimer t;
    t.start();
    link.HangUp();
    EXPECT_GE(t.elapsed(), 150);
    EXPECT_FALSE(handlerDuring);
    EXPECT_TRUE(pty.Received().startsWith(QByteArray("\x01RD.PCF0\rATH\r"))) << pty.Received().toHex().toStdString();
}
