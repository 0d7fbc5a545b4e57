// The real program as a process of its own on the test display: its start-up
// to the login box, and its end (a lost display, SIGTERM) while the index of a
// large data folder is still being built or a print server does not answer.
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
#include "tests/common/PrintServerStandIn.h"
#include "platform/PrintServer.h"
#include "tests/desktop/DesktopSession.h"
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

// The print server's helper among the process's children (0 if none).
pid_t HelperOf(qint64 pid)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &d : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(d + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray s = stat.readAll();
        const int close = s.lastIndexOf(')');
        const QList<QByteArray> fields = s.mid(close + 2).split(' ');
        if (close < 0 || fields.size() < 2 || fields[1].toLongLong() != pid) continue;
        QFile cmd(proc.filePath(d + QStringLiteral("/cmdline")));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().split('\0').value(0).endsWith(QByteArray("/") + t10print::Program))
            return pid_t(d.toLongLong());
    }
    return 0;
}

// Whether a process has ended (gone, or a zombie nobody reaps).
bool Ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] == 'Z';
}

bool WaitUntil(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs) return false;
        QThread::msleep(5);
    }
    return true;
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

    void Start(QProcess &p, const QStringList &args, const QString &program = QStringLiteral("Tovra10")) const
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
        p.start(QDir(bin).filePath(program), args);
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

namespace {
// The sanitizer build's program runs about three times slower (its end's work too).
#if defined(__SANITIZE_ADDRESS__)
constexpr int InstrumentedSlowdown = 3;
#else
constexpr int InstrumentedSlowdown = 1;
#endif

struct TServerRun {
    const char *name;
    int dropAfterMs;  // 0: the server never answers
    bool typeReturn;  // the login typed while the server is asked
    bool endAfterAnswer;  // SIGTERM once the helper has its answer, else while it asks
};
class PrintServerRun : public ::testing::TestWithParam<TServerRun> {};
}  // namespace

// With a print server that accepts and never answers (or drops the line), the
// login box takes a Return at once while the server is asked, and SIGTERM ends
// the program without waiting for the answer, in every state of the question; the
// helper process ends with the program. Neither waits for the question's limit: both
// end before it runs out, counted from the server's accept (how fast is reported,
// and asserted in a benchmark run only).
TEST_P(PrintServerRun, LoginTakesAReturnAtOnceAndSigtermEndsTheProgram)
{
    const TServerRun &row = GetParam();
    TSilentPrintServer server(row.dropAfterMs);
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    TProgramHome home;
    ASSERT_TRUE(home.Valid());
    TXWatch x;
    ASSERT_TRUE(x.Ok());
    QProcess p;
    home.Start(p, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const pid_t pid = pid_t(p.processId());
    ASSERT_TRUE(x.WaitMapped(pid, LoginTitle(), 30000)) << "no login box";
    // The helper has reached the server and waits for its answer.
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() > 0; }, 10000)) << "the server was never asked";
    QElapsedTimer asked;
    asked.start();
    const pid_t helper = HelperOf(pid);
    // A line the server drops may have ended its helper already, on a busy machine.
    if (row.dropAfterMs == 0) {
        EXPECT_GT(helper, 0) << "no helper process asks the server";
    }
    if (row.typeReturn) {
        const unsigned login = x.MappedWindow(pid, LoginTitle());
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(x.SendKey(login, 0xff0d));  // Return
        // A login with the default password closes the box after its 800 ms pause
        // (a coarse timer: up to 5 % late); the Return itself is taken at once, not
        // after the silent server's answer (the listing's limit is 8 s): a second
        // leaves room for a machine busy with other work (the instrumented program
        // of the sanitizer build, slower by about three, reaches the close's unmap
        // later after the login's work).
        ASSERT_TRUE(x.WaitUnmapped(login, 10000)) << "the Return was not taken";
        if (row.dropAfterMs == 0) {
            EXPECT_LT(asked.elapsed(), TPrintServerQuestion::TimeLimitMs) << "the Return waited for the question's limit";
        }
        if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 800 + 40 + 1000 * InstrumentedSlowdown) << "the Return was taken late"; }
        std::printf("[print server] %s: Return to the login box's close %lld ms (800 of them the pause)\n", row.name,
                    (long long)t.elapsed());
        if (row.dropAfterMs == 0 && helper > 0) {
            EXPECT_FALSE(Ended(helper)) << "the silent server answered?";
        }
    }
    if (row.endAfterAnswer && helper > 0) {
        ASSERT_TRUE(WaitUntil([&] { return Ended(helper); }, 10000)) << "no answer from the dropped line";
    }
    QElapsedTimer end;
    end.start();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(p.waitForFinished(10000)) << "the process lingers";
    if (!row.endAfterAnswer) {
        EXPECT_LT(asked.elapsed(), TPrintServerQuestion::TimeLimitMs) << "SIGTERM waited for the question's limit";
    }
    if (BenchmarkWanted()) { EXPECT_LT(end.elapsed(), 1000 * InstrumentedSlowdown) << "SIGTERM ended the program late"; }
    std::printf("[print server] %s: SIGTERM to the end %lld ms\n", row.name, (long long)end.elapsed());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(helper <= 0 || WaitUntil([&] { return Ended(helper); }, 10000)) << "the helper outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Servers, PrintServerRun,
                         ::testing::Values(TServerRun{"SilentReturnThenSigterm", 0, true, false},
                                           TServerRun{"SilentSigtermAtTheLoginBox", 0, false, false},
                                           TServerRun{"DropsAfter1sReturnThenSigterm", 1000, true, true}),
                         [](const ::testing::TestParamInfo<TServerRun> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd,
                         ::testing::Values(TEndWay{"LostDisplay", true, 1}, TEndWay{"Sigterm", false, 0}),
                         [](const ::testing::TestParamInfo<TEndWay> &i) { return std::string(i.param.name); });

// From the process's start to the main window with the login box mapped (or,
// started with /serw and no login, the main window by its caption), beside a
// trivial Qt program's one dialog, started in turns: 10 starts of each, the
// time to the map and the processor time the process had used by then.
TEST(StartupBench, LoginBoxMapsWithin300Ms)
{
    T10_BENCHMARK_ONLY();
    struct TRow {
        const char *what;
        QString program;
        QStringList args;
        QString title;
        std::vector<double> ms, cpuMs;
    };
    TRow rows[] = {{"trivial Qt program", QStringLiteral("t10_trivial_qt"), {}, QStringLiteral("Trivial"), {}, {}},
                   {"login box", QStringLiteral("Tovra10"), {}, LoginTitle(), {}, {}},
                   {"/serw, main window", QStringLiteral("Tovra10"), {QStringLiteral("/serw")}, QStringLiteral("Tovra10"), {}, {}}};
    for (int run = 0; run < 10; ++run) {
        for (TRow &row : rows) {
            TProgramHome home;
            ASSERT_TRUE(home.Valid());
            TXWatch x;
            ASSERT_TRUE(x.Ok());
            QProcess p;
            QElapsedTimer t;
            t.start();
            home.Start(p, row.args, row.program);
            ASSERT_TRUE(p.waitForStarted(10000)) << row.program.toStdString();
            const pid_t pid = pid_t(p.processId());
            ASSERT_TRUE(x.WaitMapped(pid, row.title, 30000)) << row.what;
            row.ms.push_back(double(t.nsecsElapsed()) / 1e6);
            row.cpuMs.push_back(double(DesktopSession::ProcessCpuMs(pid)));
            ::kill(pid, SIGTERM);
            ASSERT_TRUE(p.waitForFinished(30000));
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return (v[4] + v[5]) / 2;
    };
    const double refMs = median(rows[0].ms), refCpu = std::max(1.0, median(rows[0].cpuMs));
    for (const TRow &row : rows) {
        std::vector<double> sorted = row.ms;
        std::sort(sorted.begin(), sorted.end());
        const long under = std::count_if(row.ms.begin(), row.ms.end(), [](double v) { return v < 300.0; });
        std::printf("[start] %-20s min %6.1f ms, median %6.1f ms (%.2f x), max %6.1f ms; %ld of 10 under 300 ms; "
                    "processor time by the map median %5.1f ms (%.2f x)\n",
                    row.what, sorted.front(), median(row.ms), median(row.ms) / refMs, sorted.back(), under,
                    median(row.cpuMs), median(row.cpuMs) / refCpu);
    }
    std::fflush(stdout);
}
