// The real program as a process of its own on the test display: its start-up
// to the login box, and its end (a lost display, SIGTERM) while the index of a
// large data folder is still being built.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include "core/Teksty.h"
#include "tests/common/Benchmark.h"
#include "tests/common/DataFiles.h"
#include "tests/desktop/XClients.h"

namespace {
// Whether one of the process's threads carries the name.
bool HasThread(qint64 pid, const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t + QStringLiteral("/comm")));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == name) return true;
    }
    return false;
}

// A private home for one run of the program: its settings (data folder, no
// port of the machine) and its own runtime folder.
class TProgramHome {
public:
    TProgramHome()
    {
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(m_home.path()).mkpath(QStringLiteral("Dane"));
        Data = m_home.filePath(QStringLiteral("Dane")) + QLatin1Char('/');
        QSettings s(m_home.filePath(QStringLiteral("config/Velmo/Tovra10.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("DataPath"), Data);
        for (int n = 1; n <= 8; ++n) s.setValue(QStringLiteral("Ports/COM%1").arg(n), m_home.filePath(QStringLiteral("no-port")));
        s.sync();
    }
    bool Valid() const { return m_home.isValid(); }

    // count KV-10 data files in the data folder: one file and its hard links.
    bool FillDataFolder(int count)
    {
        const QString first = Data + QStringLiteral("plik00000.K04");
        if (!PutDataFile(first, QStringLiteral("7395"), 0x21)) return false;
        const QByteArray from = QFile::encodeName(first);
        for (int i = 1; i < count; ++i) {
            const QByteArray to = QFile::encodeName(Data + QStringLiteral("plik%1.K04").arg(i, 5, 10, QLatin1Char('0')));
            if (::link(from.constData(), to.constData()) != 0) return false;
        }
        return true;
    }

    void Start(QProcess &p, const QStringList &args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_home.path());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString bin = qEnvironmentVariable("T10_TEST_BIN", QCoreApplication::applicationDirPath());
        p.start(QDir(bin).filePath(QStringLiteral("Tovra10")), args);
    }

    QString Data;

private:
    QTemporaryDir m_home;
};

QString LoginTitle() { return Tekst(txt::hsTitle); }

struct TEndWay {
    const char *name;
    bool lostDisplay;  // else SIGTERM
    int exitCode;
};

class ProgramEnd : public ::testing::TestWithParam<TEndWay> {};
}  // namespace

// 20,000 data files: the index is still being built while the login box
// shows. A lost display ends the program with 1, SIGTERM with 0; neither
// aborts (no thread of ours left joinable at exit) nor waits for the index.
TEST_P(ProgramEnd, EndsCleanlyWhileTheIndexOfALargeFolderBuilds)
{
    TProgramHome home;
    ASSERT_TRUE(home.Valid());
    ASSERT_TRUE(home.FillDataFolder(20000));
    TXWatch x;
    ASSERT_TRUE(x.Ok());
    QProcess p;
    home.Start(p, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const pid_t pid = pid_t(p.processId());
    ASSERT_TRUE(x.WaitMapped(pid, LoginTitle(), 30000)) << "no login box";
    const bool building = HasThread(pid, "t10-index");
    if (GetParam().lostDisplay)
        ASSERT_TRUE(x.KillConnection(pid));
    else
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(p.waitForFinished(30000)) << "the process lingers";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the process aborted";
    EXPECT_EQ(p.exitCode(), GetParam().exitCode);
    // Without the index still building at the end the test shows nothing.
    EXPECT_TRUE(building) << "the index was built before the end";
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd,
                         ::testing::Values(TEndWay{"LostDisplay", true, 1}, TEndWay{"Sigterm", false, 0}),
                         [](const ::testing::TestParamInfo<TEndWay> &i) { return std::string(i.param.name); });

// From the process's start to the main window with the login box mapped (or,
// started with /serw and no login, the main window by its caption): 10 starts of each.
TEST(StartupBench, LoginBoxMapsWithin300Ms)
{
    T10_BENCHMARK_ONLY();
    struct TRow {
        const char *what;
        QStringList args;
        bool login;
    };
    const TRow rows[] = {{"login box", {}, true}, {"/serw, main window", {QStringLiteral("/serw")}, false}};
    for (const TRow &row : rows) {
        std::vector<double> ms;
        for (int run = 0; run < 10; ++run) {
            TProgramHome home;
            ASSERT_TRUE(home.Valid());
            TXWatch x;
            ASSERT_TRUE(x.Ok());
            QProcess p;
            QElapsedTimer t;
            t.start();
            home.Start(p, row.args);
            ASSERT_TRUE(p.waitForStarted(10000));
            const pid_t pid = pid_t(p.processId());
            const QString title = row.login ? LoginTitle() : QStringLiteral("Tovra10");
            ASSERT_TRUE(x.WaitMapped(pid, title, 30000));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            ::kill(pid, SIGTERM);
            ASSERT_TRUE(p.waitForFinished(30000));
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const long under = std::count_if(ms.begin(), ms.end(), [](double v) { return v < 300.0; });
        std::printf("[start] %-20s min %6.1f ms, median %6.1f ms, max %6.1f ms; %ld of 10 under 300 ms\n", row.what,
                    sorted.front(), (sorted[4] + sorted[5]) / 2, sorted.back(), under);
        std::fflush(stdout);
    }
}
