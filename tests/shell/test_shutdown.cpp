// Shut-down and start-up through the real main window: the save question
// asked once, the end signals of a log-out, and a start-up that reads only
// the program's own folders.
#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include "core/SaveTemps.h"
#include "core/UnitIO.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/T10Settings.h"
#include "platform/TApplication.h"
#include "platform/TermSignals.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
const QString kCloseQuestionStart = QStringLiteral("Czy na pewno chcesz zamknąć program");
}

// Read, unnamed data: one question about them; No closes, Yes with a
// cancelled Save As keeps the program running.
TEST(ShutDown, ReadUnnamedDataAreAskedAboutOnce)
{
    ResetSharedData();
    CreateStartupWindows();
    QStringList asked;
    bool saveAs = false;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        asked << t;
        return int(t.startsWith(kCloseQuestionStart) || saveAs ? T10Dlg::Yes : T10Dlg::No);
    });
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    Form1->show();
    DataFileName.clear();
    DataReadDone = true;
    PanelImage[100] ^= 0x55;  // read and changed since

    saveAs = true;
    EXPECT_FALSE(Form1->close());
    ASSERT_EQ(asked.size(), 2) << asked.join(" | ").toStdString();
    EXPECT_EQ(asked[1], QStringLiteral("Zapisać odczytane dane na dysku? "));

    asked.clear();
    saveAs = false;
    EXPECT_TRUE(Form1->close());
    ASSERT_EQ(asked.size(), 2) << asked.join(" | ").toStdString();
    EXPECT_TRUE(asked[0].startsWith(kCloseQuestionStart));
    EXPECT_EQ(asked[1], QStringLiteral("Zapisać odczytane dane na dysku? "));
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
    DestroyStartupWindows();
}

// SIGTERM or SIGHUP ends the program as its close does: the end command
// goes to the panel, the port closes, the settings are written; no question.
class EndSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndSignal, EndsTheProgramAsItsCloseDoes)
{
    ResetSharedData();
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    pty.Attach("Com2");
    CreateStartupWindows();
    QStringList asked;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) { asked << t; return int(T10Dlg::No); });
    InstallEndSignals();
    Form1->show();
    Form1->PortRS.SetName("Com2");
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    const QTemporaryDir data;
    DataDir = data.path() + QStringLiteral("/t10-end-signal/");
    DataReadDone = true;  // unsaved data do not hold a log-out up

    // The signal ends the main loop.
    QTimer::singleShot(0, qApp, [] { ::raise(GetParam()); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    TApplication::ResetEnding();
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
    EXPECT_FALSE(Form1->PortOpen(Form1->PortRS));
    EXPECT_EQ(TRegistry(RegistryKey).ReadString("DataPath"), data.path() + QStringLiteral("/t10-end-signal/"));
    EXPECT_EQ(TRegistry(RegistryKey).ReadBinary("PortRS").size(), 288);
    SetTermSignalHandler(nullptr);
    T10Dlg::SetAnswerer(nullptr);
    DestroyStartupWindows();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(i.param == SIGTERM ? "Term" : "Hup");
                         });

// The process catches both end signals: its handler is in place (after its windows are made).
static bool CatchesEndSignals(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        const quint64 caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
        return (caught >> (SIGHUP - 1) & 1) && (caught >> (SIGTERM - 1) & 1);
    }
    return false;
}

// The real program, waiting at its login: the signal ends the process at
// once, normally, with its settings written.
class ProgramEndSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEndSignal, TheProcessEndsWithItsSettingsWritten)
{
    const QString bin = qEnvironmentVariable("T10_TEST_BIN", QCoreApplication::applicationDirPath());
    const QString exe = QDir(bin).filePath(QStringLiteral("Tovra10"));
    if (!QFile::exists(exe)) GTEST_SKIP() << "no program at " << exe.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Its data folder in the test's own folder, not beside the program.
    QDir(home.path()).mkpath(QStringLiteral("Dane"));
    {
        QSettings s(home.filePath(QStringLiteral("config/Velmo/Tovra10.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("DataPath"), home.filePath(QStringLiteral("Dane")) + QLatin1Char('/'));
        s.sync();
    }
    const QString conf = home.filePath("config/Velmo/Tovra10.conf");
    const auto confText = [&conf] {
        QFile f(conf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray seeded = confText();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return CatchesEndSignals(p.processId()); }, 10000));
    ASSERT_EQ(::kill(pid_t(p.processId()), GetParam()), 0);
    ASSERT_TRUE(p.waitForFinished(5000)) << "the process lingers";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_NE(text, seeded);  // its own, beside the data folder the test gave
    EXPECT_TRUE(text.contains("DataPath=")) << text.toStdString();
    EXPECT_TRUE(text.contains("PortRS=")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(i.param == SIGTERM ? "Term" : "Hup");
                         });

// Start-up opens nothing in the current folder (a folder full of files
// there made the first port opening slow).
TEST(Startup, ReadsNothingOfTheCurrentFolder)
{
    ResetSharedData();
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    for (int i = 0; i < 50; ++i) {
        QFile f(cwd.filePath(QStringLiteral("plik%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, cwd.path().toLocal8Bit().constData(), IN_OPEN | IN_ACCESS), 0);

    CreateStartupWindows();
    Pump(400);  // background readers of a folder run now
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    EXPECT_LE(n, 0) << "the current folder was read at start-up";
    ::close(fd);
    DestroyStartupWindows();
    QDir::setCurrent(old);
}

// A save killed after its temporary was complete left it in the data folder:
// the next start removes it and nothing else of the folder.
TEST(Startup, RemovesWhatAKilledSaveLeftInTheDataFolder)
{
    ResetSharedData();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString file = data.filePath(QStringLiteral("Obiekt.K04"));
    const QString left = SaveTempName(file), leftBak = SaveTempName(file + QStringLiteral(".BAK"));
    const QStringList kept = {QStringLiteral("Obiekt.K04"), QStringLiteral("Obiekt.K04.tmp5"), QStringLiteral("Obiekt.tmp")};
    const QStringList made = QStringList(kept) << QFileInfo(left).fileName() << QFileInfo(leftBak).fileName();
    for (const QString &name : made) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        TRegistry r(QStringLiteral("Software\\Velmo\\") + TForm1::ProgramName());
        r.Write(QStringLiteral("DataPath"), data.path() + QLatin1Char('/'));
        ASSERT_TRUE(r.Sync());
    }
    CreateStartupWindows();
    EXPECT_EQ(DataDir, data.path() + QLatin1Char('/'));
    WaitDataFileIndex();  // the removal goes with the index's build
    QStringList now = QDir(data.path()).entryList(QDir::Files);
    QStringList want = kept;
    now.sort();
    want.sort();
    EXPECT_EQ(now, want);
    DestroyStartupWindows();
}
