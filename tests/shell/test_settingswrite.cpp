// The settings through the real main window: on disk when the window closes,
// and a write that fails told once, in the system's language, with its reason.
#include <gtest/gtest.h>
#include <atomic>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QThread>
#include "core/UnitConst.h"
#include "platform/T10Settings.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/ReadOnlyPath.h"
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
QByteArray OnDisk(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SettingsWriteTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        T10Settings::ResetWriteFailure();
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            if (t.startsWith(QStringLiteral("Czy na pewno chcesz zamknąć program"))) return int(T10Dlg::Yes);
            messages << t;
            return int(T10Dlg::No);
        });
        CreateStartupWindows();
        AppIdle::Remove();
        CurrentUser = 1;
        DataReadDone = false;
        file = TRegistry(RegistryKey).FileName();
        ASSERT_TRUE(T10Settings::WriteNow());
        messages.clear();
    }
    void TearDown() override
    {
        T10Settings::WriteNow();
        T10Settings::ResetWriteFailure();
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    // Idle turns of the main window until a message is shown.
    bool IdleUntilTold()
    {
        return WaitFor([this] {
            T10Settings::WaitIdle();
            Form1->AppIdle();
            return !messages.isEmpty();
        }, 10000);
    }
    QTemporaryDir data;
    QString file;
    QStringList messages;
};
}  // namespace

// What the session changed is on disk when the main window has closed, with
// no event loop turn in between.
TEST_F(SettingsWriteTest, TheSessionsSettingsAreOnDiskWhenTheWindowCloses)
{
    DataDir = data.path() + QLatin1Char('/');
    Form1->show();
    ASSERT_FALSE(OnDisk(file).contains(QFile::encodeName(data.path())));
    ASSERT_TRUE(Form1->close());
    EXPECT_TRUE(OnDisk(file).contains("DataPath=" + QFile::encodeName(data.path()) + "/")) << OnDisk(file).toStdString();
    EXPECT_TRUE(OnDisk(file).contains("PortRS=@ByteArray("));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The close waits for its settings write without the user-interface thread
// writing: the disk work runs on another thread while the windows go on.
TEST_F(SettingsWriteTest, TheCloseWritesTheSettingsOffTheUserInterfaceThread)
{
    DataDir = data.path() + QLatin1Char('/');
    Form1->show();
    std::atomic<int> writes = 0, onUiThread = 0;
    T10Settings::SetWriteObserver([&] {
        ++writes;
        if (QThread::currentThread() == qApp->thread()) ++onUiThread;
    });
    const bool closed = Form1->close();
    T10Settings::SetWriteObserver(nullptr);
    ASSERT_TRUE(closed);
    EXPECT_GT(writes, 0);
    EXPECT_EQ(onUiThread, 0);
    EXPECT_TRUE(OnDisk(file).contains("DataPath=" + QFile::encodeName(data.path()) + "/"));
}

// The settings file cannot be written: told once at an idle turn, with the
// system's reason, and not again at the close; the values stay in memory.
TEST_F(SettingsWriteTest, AWriteThatFailsIsToldOnceWithTheSystemsReason)
{
    const QByteArray before = OnDisk(file);
    const TReadOnlyPath readOnly(file);
    if (!readOnly.ok) GTEST_SKIP() << "the settings file cannot be made read-only here";
    DataDir = data.path() + QLatin1Char('/');
    Form1->WriteSettings();
    ASSERT_TRUE(IdleUntilTold());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Nie można zapisać ustawień programu w pliku ") + file + QStringLiteral(".\r") +
                               readOnly.Reason());

    // Further failures of the session, and the close, tell nothing more.
    TRegistry(RegistryKey + QStringLiteral("\\pos")).Write(QStringLiteral("Again"), 1);
    T10Settings::WriteSoon();
    T10Settings::WaitIdle();
    for (int i = 0; i < 3; ++i) Form1->AppIdle();
    Form1->show();
    ASSERT_TRUE(Form1->close());
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(OnDisk(file), before);
    EXPECT_EQ(TRegistry(RegistryKey).ReadString(QStringLiteral("DataPath")), DataDir);
}

// A failure that only the close meets is told there.
TEST_F(SettingsWriteTest, AFailureMetAtTheCloseIsToldThere)
{
    const TReadOnlyPath readOnly(file);
    if (!readOnly.ok) GTEST_SKIP() << "the settings file cannot be made read-only here";
    Form1->show();
    ASSERT_TRUE(Form1->close());
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Nie można zapisać ustawień programu w pliku ") + file + QStringLiteral(".\r") +
                               readOnly.Reason());
}

// The main window's place is kept under the program's name, also when a
// maximised child's title shows in the caption as the window closes: the
// next start looks it up under that name.
TEST_F(SettingsWriteTest, TheWindowsPlaceIsKeptUnderTheProgramsNameWithAMaximisedChild)
{
    DataDir = data.path() + QLatin1Char('/');
    Form1->show();
    Form1->TB_eventsClick();
    QMdiSubWindow *sub = Form1->MdiArea->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    Form1->activateWindow();
    ASSERT_TRUE(WaitFor([] { return Form1->windowTitle().endsWith(QLatin1Char(']')); }, 10000))
        << Form1->windowTitle().toStdString();
    Form1->move(40, 30);
    ASSERT_TRUE(Form1->close());
    const QByteArray v = TRegistry(RegistryKey + QStringLiteral("\\pos")).ReadBinary(TForm1::ProgramName());
    ASSERT_EQ(v.size(), 16);
    auto i32 = [&](int at) { return qFromLittleEndian<qint32>(v.constData() + at); };
    EXPECT_EQ(i32(0), Form1->x());
    EXPECT_EQ(i32(4), Form1->y());
    EXPECT_EQ(i32(8), Form1->width());
    EXPECT_EQ(i32(12), Form1->height());
}
