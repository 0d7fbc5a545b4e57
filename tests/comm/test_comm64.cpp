// The port component on its own over a pseudo-terminal.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include "comm/async64.h"
#include "core/CommLog.h"
#include "platform/T10Error.h"
#include "tests/devices/Pty.h"

TEST(Comm64, ReadTakesQueuedBytesAtOnceAndTimesOutOnSilenceOrBlockedOutput)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    pty.Attach("Com3");
    TComm64 c;
    c.DeviceName = "Com3";
    c.SetIoTimeout(300);
    QList<int> counts;
    c.OnRxCharSignal = [&](TComm64 *, std::int32_t n) { counts << n; };  // leaves the bytes queued
    c.SetBaudRate(cbr9600);  // closed: stored for the next open
    ASSERT_TRUE(c.Open());
    EXPECT_EQ(c.BaudRate(), cbr9600);
    pty.Write("hello");
    ASSERT_TRUE(WaitFor([&] { return c.InQueue() == 5; }));
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.last(), 5);
    EXPECT_EQ(c.Tag, EvMask::RxChar);

    std::uint8_t buf[16];
    QElapsedTimer t;
    // Queued bytes are taken at once, not at the end of the time-out (made far longer here).
    c.SetIoTimeout(120000);
    t.start();
    EXPECT_EQ(c.Read(buf, 5), 5);
    EXPECT_LT(t.elapsed(), 120000);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buf), 5), QByteArray("hello"));
    c.SetIoTimeout(300);
    t.restart();
    EXPECT_EQ(c.Read(buf, 5), -1);
    EXPECT_GE(t.elapsed(), 280);

    pty.Write("junk");
    ASSERT_TRUE(WaitFor([&] { return c.InQueue() == 4; }));
    c.PurgeRx();
    EXPECT_EQ(c.InQueue(), 0);

    EXPECT_EQ(c.Write(reinterpret_cast<const std::uint8_t *>("ab"), 2), 2);
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == "ab"; }));
    pty.SetReading(false);  // the output backs up
    const QByteArray big(1 << 20, 'x');
    t.restart();
    EXPECT_EQ(c.Write(reinterpret_cast<const std::uint8_t *>(big.constData()), static_cast<int>(big.size())), -1);
    EXPECT_GE(t.elapsed(), 280);
    c.Close();
    EXPECT_FALSE(c.Opened());
    c.Close();
    EXPECT_EQ(c.Read(buf, 1), -1);
    EXPECT_EQ(c.Write(buf, 1), -1);
    EXPECT_THROW(c.SetParity(static_cast<TParity>(7)), ERangeError);
}
