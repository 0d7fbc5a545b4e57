#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include "platform/T10Settings.h"
#include "tests/common/ReadOnlyPath.h"

TEST(Settings, KeyMapsToGroupsAndFileIsPrivate)
{
    QString file;
    {
        TRegistry r("Software\\Velmo\\Tovra10\\pos");
        r.WriteBinary("TForm1", QByteArray(16, '\x01'));
        r.Write("DataPath", "x");
        file = r.FileName();
    }
    TRegistry top("Software\\Velmo\\Tovra10");
    EXPECT_EQ(top.Read("pos/TForm1").toByteArray(), QByteArray(16, '\x01'));
    TRegistry pos("Software\\Velmo\\Tovra10\\pos");
    EXPECT_EQ(pos.ReadBinary("TForm1").size(), 16);
    EXPECT_TRUE(pos.ReadBinary("DataPath").isEmpty());  // a text is not binary
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace {
QByteArray OnDisk(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop until cond holds (or a generous limit for a stuck test).
bool PumpUntil(const std::function<bool()> &cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        T10Settings::WaitIdle();
    }
    return true;
}

struct SettingsStoreTest : ::testing::Test {
    void SetUp() override
    {
        T10Settings::ResetWriteFailure();
        file = TRegistry("Software\\Velmo\\Tovra10").FileName();
        ASSERT_TRUE(T10Settings::WriteNow());
    }
    void TearDown() override
    {
        T10Settings::WriteNow();
        T10Settings::ResetWriteFailure();
    }
    QString file;
};
}  // namespace

// A write changes the store at once and the file only later, off the caller's
// thread; many writes reach the disk as their last value.
TEST_F(SettingsStoreTest, WritesReachTheDiskCoalescedAfterTheCall)
{
    const QByteArray before = OnDisk(file);
    for (int i = 0; i <= 50; ++i) TRegistry("Software\\Velmo\\Tovra10\\pos").Write("Coalesced", i);
    EXPECT_EQ(TRegistry("Software\\Velmo\\Tovra10\\pos").Read("Coalesced").toInt(), 50);
    EXPECT_EQ(OnDisk(file), before);  // nothing waited on the disk
    ASSERT_TRUE(PumpUntil([&] { return OnDisk(file).contains("Coalesced=50"); })) << OnDisk(file).toStdString();
    QString f, why;
    EXPECT_FALSE(T10Settings::TakeWriteFailure(f, why));
}

// The application's end (and an owner that ends) puts every change on disk at
// once; Sync() does so for one value that must be there before going on.
TEST_F(SettingsStoreTest, WriteNowAndSyncPutEveryChangeOnDiskAtOnce)
{
    TRegistry("Software\\Velmo\\Tovra10\\pos").WriteBinary("AtEnd", QByteArray(4, '\x02'));
    ASSERT_TRUE(T10Settings::WriteNow());
    EXPECT_TRUE(OnDisk(file).contains("AtEnd=@ByteArray(\\x2\\x2\\x2\\x2)")) << OnDisk(file).toStdString();

    TRegistry top("Software\\Velmo\\Tovra10");
    top.Write("MustBeThere", "tak");
    top.Remove("pos/AtEnd");
    ASSERT_TRUE(top.Sync());
    EXPECT_TRUE(OnDisk(file).contains("MustBeThere=tak"));
    EXPECT_FALSE(OnDisk(file).contains("AtEnd="));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Values of every kind read back as the file gives them to a fresh process.
TEST_F(SettingsStoreTest, WhatIsWrittenIsWhatTheFileHolds)
{
    TRegistry r("Software\\Velmo\\Tovra10\\Ports");
    r.Remove(QString());
    r.Write("COM3", "/dev/pts/7");
    r.Write("usb1", "/dev/ttyUSB4");
    r.WriteBinary("Bin", QByteArray("\x00\x01\xff", 3));
    ASSERT_TRUE(T10Settings::WriteNow());
    QSettings disk(file, QSettings::IniFormat);
    disk.beginGroup("Ports");
    EXPECT_EQ(disk.childKeys(), r.ChildKeys());
    for (const QString &k : disk.childKeys()) EXPECT_EQ(disk.value(k), r.Read(k)) << k.toStdString();
    r.Remove(QString());
    EXPECT_TRUE(r.ChildKeys().isEmpty());
    EXPECT_FALSE(r.ValueExists("COM3"));
}

// A file or folder that cannot be written: the failure with the system's
// reason is taken once for the session, and the values keep working in memory.
class SettingsWriteFailure : public SettingsStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SettingsWriteFailure, IsTakenOnceWithTheReasonAndTheValuesStayInMemory)
{
    const QByteArray before = OnDisk(file);
    const QString path = GetParam() ? QFileInfo(file).absolutePath() : file;
    QString failedFile, reason;
    {
        const TReadOnlyPath readOnly(path);
        if (!readOnly.ok) GTEST_SKIP() << "cannot make " << path.toStdString() << " read-only here";
        TRegistry("Software\\Velmo\\Tovra10\\pos").Write("Lost", 1);
        ASSERT_TRUE(PumpUntil([&] { return T10Settings::TakeWriteFailure(failedFile, reason); }));
        EXPECT_EQ(failedFile, file);
        EXPECT_EQ(reason, readOnly.Reason());
        TRegistry("Software\\Velmo\\Tovra10\\pos").Write("Lost", 2);
        EXPECT_FALSE(T10Settings::WriteNow());
        EXPECT_FALSE(T10Settings::TakeWriteFailure(failedFile, reason));  // once a session
        EXPECT_EQ(TRegistry("Software\\Velmo\\Tovra10\\pos").Read("Lost").toInt(), 2);
        EXPECT_EQ(OnDisk(file), before);
    }
    // Writable again: what was kept in memory reaches the disk.
    ASSERT_TRUE(T10Settings::WriteNow());
    EXPECT_TRUE(OnDisk(file).contains("Lost=2"));
}

INSTANTIATE_TEST_SUITE_P(Where, SettingsWriteFailure, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) { return std::string(i.param ? "Folder" : "File"); });

// A value that must be on disk and cannot be: Sync() is false and the value is
// as before, in memory and for every later write.
TEST_F(SettingsStoreTest, AFailedSyncTakesItsValuesBack)
{
    TRegistry("Software\\Velmo\\Tovra10").Write("Block", "old");
    ASSERT_TRUE(T10Settings::WriteNow());
    {
        const TReadOnlyPath readOnly(file);
        if (!readOnly.ok) GTEST_SKIP() << "cannot make the file read-only here";
        TRegistry r("Software\\Velmo\\Tovra10");
        r.Write("Block", "new");
        r.Write("Marker", "m");
        EXPECT_FALSE(r.Sync());
        EXPECT_EQ(r.ReadString("Block"), "old");
        EXPECT_FALSE(r.ValueExists("Marker"));
    }
    ASSERT_TRUE(T10Settings::WriteNow());
    EXPECT_TRUE(OnDisk(file).contains("Block=old"));
    EXPECT_FALSE(OnDisk(file).contains("Marker="));
}
