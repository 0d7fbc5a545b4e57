/*
 * Checks small system services: version text, the recent-file list, the start-up check, screen and
 * folder calls, and sounds. The start-up tests put recording lambdas into StartupHooks(), so
 * StartupCheck() gets its colour depth and its answers from the fixture and its messages can be
 * compared. The instance guard can stay held after StartupCheck() returns, so these tests release
 * it before starting again. Hooks and the folder browser are shared settings, put back after use.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "core/SystemHelpers.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
#include "tests/common/Benchmark.h"

TEST(SystemHelpers, ProgramVersionText)
{
    // The second and third numbers run together and the last is padded to three digits: {4, 1, 2,
    // 7} gives "4.12.007". In the last row 0x101 keeps 1, and 300 (0x12C) keeps 0x2C, which is 44.
    const struct { TFileVersion v; const char *text; } cases[] = {
        {{1, 0, 0, 30}, "1.00.030"}, {{4, 1, 2, 7}, "4.12.007"}, {{2, 3, 4, 123}, "2.34.123"},
        {{0x101, 2, 0, 300}, "1.20.044"},  // low bytes only
    };
    for (const auto &c : cases) EXPECT_EQ(FormatProgramVersion(c.v), c.text);
    EXPECT_EQ(GetProgramVersion(), FormatProgramVersion(ProgramFileVersion));
    EXPECT_FALSE(IsWin9x());
}

TEST(SystemHelpers, RecentFilesList)
{
    QTemporaryDir dir;
    // Creates an empty file, because the list keeps only entries that exist on disk.
    auto make = [&](const QString &n) {
        QFile f(dir.filePath(n));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    };
    QStringList files;
    for (int i = 1; i <= 8; ++i) files << make(QString("d%1.K04").arg(i));
    const QString gone = dir.filePath("gone.K04");

    QStringList list;
    // Eight additions with room for six: the newest goes first, and files[0] and files[1] drop off
    // the end.
    for (int i = 0; i < 8; ++i) AddRecentFile(list, files[i]);
    EXPECT_EQ(list, QStringList({files[7], files[6], files[5], files[4], files[3], files[2]}));
    EXPECT_EQ(list.size(), RecentFilesMax);

    AddRecentFile(list, files[4]);  // moves to the top
    EXPECT_EQ(list, QStringList({files[4], files[7], files[6], files[5], files[3], files[2]}));

    QFile::remove(files[6]);
    list.insert(2, gone);
    // The list holds seven entries here, two of them dead: files[6] and gone. Both go, the missing
    // file is not added, and five remain.
    AddRecentFile(list, dir.filePath("missing.K04"));  // only dead entries go
    EXPECT_EQ(list, QStringList({files[4], files[7], files[5], files[3], files[2]}));

    const QString upper = dir.filePath("D3.K04");
    make("D3.K04");
    // Needs a file system that tells D3.K04 from d3.K04. With five entries before it, the new one
    // fits without pushing out files[2].
    AddRecentFile(list, upper);  // letter case counts
    EXPECT_EQ(list.first(), upper);
    EXPECT_TRUE(list.contains(files[2]));

    AddRecentFile(list, dir.path());  // a folder is no file
    EXPECT_FALSE(list.contains(dir.path()));
}

class StartupCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto &h = StartupHooks();
        // The process id keeps test runs going on at the same time from meeting each other's
        // guard.
        h.GuardName = "t10-startup-" + QString::number(QCoreApplication::applicationPid());
        h.Information = [this](const QString &c, const QString &t) { shown << c + "|" + t; };
        h.WarningYesNo = [this](const QString &c, const QString &t) {
            asked << c + "|" + t;
            return answer;
        };
        h.ColourDepth = [this] { return depth; };
    }
    void TearDown() override
    {
        ReleaseInstanceGuard();
        // The lambdas capture this fixture, so they must not outlive it.
        StartupHooks() = TStartupHooks();
    }
    QStringList shown, asked;
    bool answer = true;
    int depth = 32;
};

TEST_F(StartupCheckTest, FirstInstanceStartsAndSecondIsRefused)
{
    EXPECT_TRUE(StartupCheck("PL"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    // Another holder of the guard, even on a screen of few colours.
    ReleaseInstanceGuard();
    TSingleInstance other;
    ASSERT_TRUE(other.Acquire(StartupHooks().GuardName));
    // Four bits would bring up the colour question; that asked stays empty shows the guard is
    // tested first.
    depth = 4;
    EXPECT_FALSE(StartupCheck("PL"));
    EXPECT_EQ(shown, QStringList{"Informacja|Program \"" + ProgramFileName() + "\" " + QString::fromUtf8("jest już uruchomiony")});
    EXPECT_TRUE(asked.isEmpty());
    shown.clear();
    EXPECT_FALSE(StartupCheck("DEU"));
    EXPECT_EQ(shown, QStringList{"Informacja|Programm \"" + ProgramFileName() + "\" " + QString::fromUtf8("läuft bereits")});
    other.Release();
    EXPECT_TRUE(StartupCheck("PL"));
}

TEST_F(StartupCheckTest, FewColoursAskWhetherToGoOn)
{
    depth = 4;
    answer = false;
    EXPECT_FALSE(StartupCheck("PL"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QString::fromUtf8("UWAGA!|Program ") + ProgramFileName()
                            + QString::fromUtf8(" wymaga grafiki z co najmniej 256 kolorami.\n"
                                                "Przy obecnych ustawieniach może nastąpić zawieszenie koputera.\n"
                                                "Kontynuować?"));
    ReleaseInstanceGuard();
    answer = true;
    EXPECT_TRUE(StartupCheck("PL"));
    ReleaseInstanceGuard();
    // 8 bits give exactly 256 colours, the lowest depth accepted without a question; 4 bits give
    // only 16.
    depth = 8;
    asked.clear();
    EXPECT_TRUE(StartupCheck("PL"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(SystemHelpers, ScreenDepthAnimationAndFolderBrowser)
{
    EXPECT_GE(ScreenBitsPerPixel(), 8);
    const bool was = GetWindowAnimation();
    EXPECT_TRUE(SetWindowAnimation(!was));
    EXPECT_EQ(GetWindowAnimation(), !was);
    // Puts back the setting found at the start, since it is not the test's own.
    EXPECT_TRUE(SetWindowAnimation(was));
    EXPECT_EQ(GetWindowAnimation(), was);

    QString askedTitle;
    SetFolderBrowser([&](QWidget *, const QString &title) {
        askedTitle = title;
        return QString("/data/Dane");
    });
    EXPECT_EQ(BrowseForFolder(nullptr, "Katalog"), "/data/Dane");
    EXPECT_EQ(askedTitle, "Katalog");
    // The lambda refers to the local askedTitle, so it is taken out before that goes out of scope.
    SetFolderBrowser({});
}

TEST(SystemHelpers, PlayWaveFindsTheProgramSoundsOnly)
{
    Sound::SetDeviceName("t10_no_such_device");
    QElapsedTimer t;
    t.start();
    // True means the name was found, whatever the device does. Both spellings of "tududu" pass.
    for (const char *n : {"Ding", "ring", "tududu", "TuDuDu", "WOP"}) EXPECT_TRUE(PlayWave(n)) << n;
    EXPECT_FALSE(PlayWave("TrTr"));
    EXPECT_FALSE(PlayWave(""));
    if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 500); }  // the caller never waits for a sound
    EXPECT_TRUE(Sound::WaitIdle(5000));
}
