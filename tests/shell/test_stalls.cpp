// The longest stall of the user-interface thread in each action a user takes,
// printed (opt-in: T10_BENCHMARK=1): the longest gap between two turns of the
// event loop, seen by a 1-ms precise timer, through the real main window.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include "comm/Kv10Rs.h"
#include "comm/SerialLink.h"
#include "comm/UnitKPD.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/crcpack.h"
#include "kv10/UnitDane10.h"
#include "platform/T10Settings.h"
#include "shell/AppIdle.h"
#include "core/DrukSG3.h"
#include "core/EditorInfo.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/Benchmark.h"
#include "tests/common/DataFiles.h"
#include "tests/devices/Kv10Panel.h"
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/UnitRadio.h"

namespace {
// The longest time between two turns of the event loop while it runs.
class TStallProbe {
public:
    TStallProbe()
    {
        // Qt's default coarse timers may fire some milliseconds off their interval; a precise one
        // keeps that slack out of the measured gaps.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    // The clock restarts together with m_last = 0, so the first gap counts from this call and a
    // stall before the first tick is seen too.
    void Start()
    {
        m_max = m_last = 0;
        m_turns = 0;
        m_clock.start();
        m_timer.start();
    }
    // The last tick is made by hand: it closes the gap still open, so a stall that runs right up
    // to the stop is counted. The result turns nanoseconds into milliseconds, 16,400,000 giving
    // 16.4.
    double StopMs()
    {
        Tick();
        m_timer.stop();
        return double(m_max) / 1e6;
    }
    int Turns() const { return m_turns; }

private:
    // Ticks at 1, 2 and 30 ms give gaps of 1, 1 and 28 ms, and m_max ends at 28 ms. A blocked
    // thread cannot deliver the timer, so its whole blocked time falls into one gap.
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_max = std::max(m_max, now - m_last);
        m_last = now;
        ++m_turns;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_max = 0;
    int m_turns = 0;
};

// Waits in a blocking event loop, as the program runs (its idle handler included).
bool Until(const std::function<bool()> &cond, int ms)
{
    // A condition that already holds returns without the event loop turning at all.
    if (cond()) return true;
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The condition runs on the measured thread about every millisecond, so it must be cheap:
        // its own time counts as part of a stall.
        if (cond()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.setSingleShot(true);
    limit.start(ms);
    loop.exec();
    // The loop ends on success and on the time limit alike; asking again tells the two apart.
    return cond();
}

// Rejects every modal window that comes up (report windows, previews, choosers).
struct TModalCloser {
    TModalCloser()
    {
        // A modal window runs its own nested event loop, in which this timer still fires, so the
        // window can be closed although the call that opened it has not returned.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || (keep && keep(m))) return;
            // Counted per attempt and before the closing, so a window that stays open after it is
            // counted again at the next tick. Waiting code compares this number with one taken
            // earlier.
            ++closed;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        timer.start(2);
    }
    QTimer timer;
    int closed = 0;
    std::function<bool(QWidget *)> keep;  // a window the action handles itself
};

struct TFigure {
    QString what;
    double ms;
    int goal;
};

struct TBench {
    TStallProbe probe;
    QList<TFigure> figures;

    // Runs one action inside the event loop and records its longest stall. With no done condition
    // the action's return is enough; past limitMs the figure is still kept, marked as not
    // finished. The goal is only reported, never asserted.
    double Measure(const QString &what, int goalMs, const std::function<void()> &action,
                   const std::function<bool()> &done = {}, int limitMs = 120000)
    {
        probe.Start();
        bool ran = false;
        // Queued rather than called directly, so the probe's timer is already running in the loop
        // when the action blocks it. An action that opens a modal window sets ran only once that
        // window is closed.
        QTimer::singleShot(0, [&] {
            action();
            ran = true;
        });
        const bool finished = Until([&] { return ran && (!done || done()); }, limitMs);
        // What the action left queued runs too.
        const int turns = probe.Turns() + 20;
        // Twenty more probe ticks must pass before the stop, which lets queued work show its
        // stall; five seconds bound the wait.
        Until([&] { return probe.Turns() >= turns; }, 5000);
        const double ms = probe.StopMs();
        figures.append({what + (finished ? QString() : QStringLiteral(" (not finished)")), ms, goalMs});
        std::printf("[stall] %-52s %8.1f ms   (goal %d ms)\n", qPrintable(figures.last().what), ms, goalMs);
        std::fflush(stdout);
        return ms;
    }
};

}  // namespace

TEST(Stalls, LongestStallOfTheUserInterfaceThreadInEachAction)
{
    if (!BenchmarkWanted()) GTEST_SKIP() << "set T10_BENCHMARK=1 to run the benchmark";
    constexpr int kFiles = 3000;
    ResetSharedData();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString first = QDir(data.path()).filePath(QStringLiteral("plik0000.K06"));
    ASSERT_TRUE(PutDataFile(first, QStringLiteral("7395"), 0x21));
    // With the first file these copies make 3000; the number is padded to four digits, so i = 7
    // gives plik0007.K06.
    for (int i = 1; i < kFiles; ++i)
        ASSERT_TRUE(QFile::copy(first, QDir(data.path()).filePath(QStringLiteral("plik%1.K06").arg(i, 4, 10, QLatin1Char('0')))));
    // The key the main window reads: the program's own name under its maker.
    TRegistry(TForm1::ProgramRegistryKey(EditionCode())).Write(QStringLiteral("DataPath"), data.path() + QLatin1Char('/'));
    ASSERT_TRUE(T10Settings::WriteNow());

    // Besides answering, this list is the sign by which the transfers below are known to have
    // ended: they wait for it to grow.
    QStringList shown;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        shown << t;
        if (t.startsWith(QStringLiteral("Czy na pewno chcesz zamknąć program"))) return int(T10Dlg::Yes);
        return int(T10Dlg::No);
    });
    // An empty name is the answer of a cancelled file chooser.
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    TBench b;

    // What the start-up did on the user-interface thread before: every file read there.
    {
        // A figure for comparison, printed only: it is not among the bench's figures and so not in
        // the summary.
        DataDir = data.path() + QLatin1Char('/');
        FilePassword = QStringLiteral("7395");
        QElapsedTimer t;
        t.start();
        QStringList index;
        BuildDataFileIndex(index);
        std::printf("[stall] %-52s %8.1f ms   (%lld entries)\n", "index of the data folder built at once",
                    double(t.nsecsElapsed()) / 1e6, static_cast<long long>(index.size()));
        ResetSharedData();
    }

    // Start-up to the main window.
    QElapsedTimer t;
    // Timed by a plain clock, because the windows are built in one direct call outside the event
    // loop; the single processEvents lets the first pending events be handled within the time.
    t.start();
    CreateStartupWindows();
    Form1->show();
    QCoreApplication::processEvents();
    const double upMs = double(t.nsecsElapsed()) / 1e6;
    ASSERT_EQ(DataDir, data.path() + QLatin1Char('/'));  // started on the full folder
    std::printf("[start] %-52s %8.1f ms   (goal 300 ms)\n",
                qPrintable(QStringLiteral("main window up, %1 data files").arg(kFiles)), upMs);
    // The idle handler is taken out while a user with all sixteen right bits is set by hand, then
    // put back so that its work counts in the figures that follow.
    AppIdle::Remove();
    Form1->Tag = 0;
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
    AppIdle::Install([] { Form1->AppIdle(); });
    // The action is empty: what is measured is the thread's stalls while the background work goes
    // on.
    b.Measure(QStringLiteral("start-up: the index built in the background"), 16, [] {},
              [] { return !DataFileIndexBuilding(); });
    EXPECT_EQ(DataFileIndex.size(), kFiles);

    {
        QElapsedTimer idle;
        idle.start();
        b.Measure(QStringLiteral("idle, 1 s"), 16, [] {}, [&] { return idle.elapsed() >= 1000; });
    }

    TModalCloser closer;
    // New data of each model.
    const struct {
        const char *what;
        std::function<void()> open;
    } editors[] = {
        {"new data KV-10", [] { Form1->KV10V4plus1Click(Form1->KV10v461); }},
        {"new data KV-5", [] { Form1->KV10V4plus1Click(Form1->KV51); }},
        {"new data KV-6", [] { Form1->KV10V4plus1Click(Form1->KV6V4plus1); }},
        {"new data CMX", [] { Form1->ModuCMX41Click(); }},
        {"new data TRU-100", [] { Form1->Zuruvurad1Click(); }},
        {"receiver editor opened", [] { Form1->ObdiornikradiowyWR24K1Click(); }},
    };
    for (const auto &e : editors) b.Measure(QString::fromLatin1(e.what), 100, e.open);
    b.Measure(QStringLiteral("receiver editor closed (name list)"), 16, [] {
        if (FormRadio) CloseForm(FormRadio);
    });

    // The KV-10 editor: its pages, its report window and the page preview.
    b.Measure(QStringLiteral("new data KV-10 again"), 100, [] { Form1->KV10V4plus1Click(Form1->KV10v461); });
    ASSERT_NE(FormDn, nullptr);
    {
        // Each page switch gets its own probe run, but just the longest is recorded, so the
        // summary has one line for the whole editor.
        double longest = 0;
        const int pages = FormDn->PC1->PageCount();
        for (int i = 0; i < pages; ++i) {
            TStallProbe &p = b.probe;
            p.Start();
            bool ran = false;
            QTimer::singleShot(0, [&] {
                FormDn->PC1->setCurrentIndex(i);
                ran = true;
            });
            Until([&] { return ran; }, 10000);
            const int turns = p.Turns() + 10;
            Until([&] { return p.Turns() >= turns; }, 5000);
            longest = std::max(longest, p.StopMs());
        }
        b.figures.append({QStringLiteral("KV-10 editor: page switch, longest of %1").arg(pages), longest, 16});
        std::printf("[stall] %-52s %8.1f ms   (goal 16 ms)\n", qPrintable(b.figures.last().what), longest);
    }
    // The report counts as done when the closer has dismissed at least one more window than
    // before.
    const int closedBefore = closer.closed;
    b.Measure(QStringLiteral("print preview: report window open and closed"), 100, [] { Form1->Monitorowanie1Click(); },
              [&] { return closer.closed > closedBefore; });
    if (FormDrukSG) {
        const int n = closer.closed;
        b.Measure(QStringLiteral("print preview: page preview open and closed"), 100, [] { FormDrukSG->ShowPagePreview(); },
                  [&] { return closer.closed > n; });
    }

    // Save and open.
    DataFileName = QStringLiteral("bench.K06");
    FileDir.clear();
    // The measurement lasts until the index is no longer being built, so stalls from its renewal
    // belong to the save.
    b.Measure(QStringLiteral("save (KV-10 data, index renewed)"), 100, [] { Form1->SaveData(); },
              [] { return !DataFileIndexBuilding(); });
    const QString saved = QDir(data.path()).filePath(QStringLiteral("bench.K06"));
    EXPECT_TRUE(QFile::exists(saved));
    b.Measure(QStringLiteral("file open (KV-10)"), 100, [&] { Form1->LoadDataFile(saved); });

    // Transfers and polling against a paced panel.
    {
        TPty pty;
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        TKv10Panel panel(pty);
        // At ten bits a byte this line carries 960 bytes a second, so the 1024-byte image alone
        // takes over a second, long enough for stalls during the transfer to show.
        panel.LineBaud = 9600;
        // The pattern wraps at 256: index 20 gives 267, stored as 11. The six version bytes then
        // overwrite the start, without a terminating zero.
        for (int i = 0; i < 1024; ++i) panel.Image[i] = std::uint8_t(i * 13 + 7);
        std::memcpy(panel.Image.data(), "VER.06", 6);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        const int told = int(shown.size());
        // Both conditions are needed: a new message has been shown and the communication state is
        // back at stop_. The count is taken afresh before the write, or the read's message would
        // end that wait at once.
        b.Measure(QStringLiteral("KV-10 read, 9600 bit/s line"), 16, [] { Form1->ToolButtonRdClick(Form1->ToolButtonRd); },
                  [&] { return shown.size() > told && CommState == stop_; }, 60000);
        const int told2 = int(shown.size());
        b.Measure(QStringLiteral("KV-10 write, 9600 bit/s line"), 16, [] { Form1->ToolButtonWRClick(Form1->ToolButtonWR); },
                  [&] { return shown.size() > told2 && CommState == stop_; }, 60000);
        // Taken before the on-line window opens. The wait below needs two more commands, the
        // second standing as the sign that the first was answered; the polled count printed later
        // includes these opening commands.
        const int commands = int(panel.Commands.size());
        closer.keep = [](QWidget *) { return false; };
        // Opening the on-line window is a user's command; the polling behind it is not.
        b.Measure(QStringLiteral("on-line window opened, first poll answered"), 100,
                  [] { Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn); },
                  [&] { return panel.Commands.size() > commands + 1; }, 10000);
        QElapsedTimer polling;
        polling.start();
        b.Measure(QStringLiteral("on-line polling, 2 s"), 16, [] {}, [&] { return polling.elapsed() >= 2000; });
        std::printf("[stall]   (%lld commands polled)\n", static_cast<long long>(panel.Commands.size() - commands));
        b.Measure(QStringLiteral("on-line window closed"), 16, [] {
            if (FormKeypad && FormKeypad->isVisible()) FormKeypad->close();
        });
        // The port closes while the panel and its terminal still exist; both go at the end of this
        // block.
        Form1->ClosePort(Form1->PortRS);
    }

    b.Measure(QStringLiteral("KV-10 editor closed"), 16, [] {
        if (FormDn) CloseForm(FormDn);
    });
    // The answerer says Yes to the closing question, so the close can go on, and No to any other.
    b.Measure(QStringLiteral("main window closed (settings written)"), 100, [] { Form1->close(); });

    std::printf("\n[stall] summary (longest UI-thread stall per action)\n");
    // A figure over its goal is marked but does not fail the test; one equal to its goal is not
    // marked.
    for (const TFigure &f : b.figures)
        std::printf("[stall] %-52s %8.1f ms %s\n", qPrintable(f.what), f.ms, f.ms > f.goal ? " OVER" : "");
    // The first answerer holds a reference to the local list of messages, so it must be gone
    // before this function returns.
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
    DestroyStartupWindows();
}
