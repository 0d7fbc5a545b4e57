/*
 * Checks a one-shot nanosecond timer against a running event loop. Each test sets OnTimeout, calls
 * StartIn and lets RunUntil turn the loop, because the handler runs from there. Handlers report
 * through counters captured by reference. The first two tests keep the loop turning after the
 * expected outcome to catch surplus shots.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <vector>
#include "platform/PreciseTimer.h"

namespace {

// Runs the loop until cond holds or ms have passed.
bool RunUntil(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The loop ends for either reason, so the condition is asked again to tell success from
    // running out of time.
    return cond();
}

struct Shot {
    qint64 askedNs;
    const char *what;
};

}  // namespace

TEST(PreciseTimer, FiresOnceAndNeverBeforeItsTime)
{
    const Shot shots[] = {{0, "at once"}, {-5, "a time gone by"}, {300'000, "a part of a millisecond"},
                          {2'700'000, "whole milliseconds and a part"}, {20'000'000, "twenty milliseconds"}};
    for (const Shot &s : shots) {
        TPreciseTimer timer;
        int fired = 0;
        qint64 atNs = -1;
        QElapsedTimer clock;
        timer.OnTimeout = [&] {
            ++fired;
            atNs = clock.nsecsElapsed();
        };
        clock.start();
        timer.StartIn(s.askedNs);
        EXPECT_TRUE(timer.IsActive()) << s.what;
        ASSERT_TRUE(RunUntil([&] { return fired > 0; }, 10000)) << s.what;
        // The clock started before StartIn, so firing early shows here: 2'700'000 ns cut down to 2
        // ms would fail. For -5 the bound is 0.
        EXPECT_GE(atNs, std::max<qint64>(0, s.askedNs)) << s.what;
        EXPECT_FALSE(timer.IsActive()) << s.what;
        // A single shot: nothing more comes.
        QTimer later;
        later.setSingleShot(true);
        later.start(30);
        RunUntil([&] { return !later.isActive(); }, 10000);
        EXPECT_EQ(fired, 1) << s.what;
    }
}

TEST(PreciseTimer, AStopOrANewStartTakesThePlaceOfTheShotBefore)
{
    struct Case {
        const char *what;
        bool restart;  // else stopped
        bool afterItsTime;  // the first shot's time has passed (not yet handled) before the change
    };
    const Case cases[] = {{"stopped before its time", false, false},
                          {"stopped after its time, before the loop turned", false, true},
                          {"started anew before its time", true, false},
                          {"started anew after its time, before the loop turned", true, true}};
    for (const Case &c : cases) {
        TPreciseTimer timer;
        std::vector<int> fired;
        int shot = 1;
        timer.OnTimeout = [&] { fired.push_back(shot); };
        timer.StartIn(c.afterItsTime ? 1'000 : 50'000'000);
        if (c.afterItsTime) {
            QElapsedTimer spin;
            spin.start();
            // Spinning lets the 1'000 ns shot fall due without turning the event loop, so it is
            // still undelivered when the change comes.
            while (spin.nsecsElapsed() < 2'000'000) {
            }
        }
        // The handler reads shot by reference, so a leftover shot delivered later also records 2
        // and shows as an extra entry.
        shot = 2;
        if (c.restart) timer.StartIn(5'000'000);
        else timer.Stop();
        EXPECT_EQ(timer.IsActive(), c.restart) << c.what;
        QTimer end;
        end.setSingleShot(true);
        // 80 ms outlasts the first shot's 50 ms, so one left uncancelled would arrive within the
        // wait.
        end.start(80);
        RunUntil([&] { return !end.isActive(); }, 10000);
        EXPECT_EQ(fired, c.restart ? std::vector<int>{2} : std::vector<int>{}) << c.what;
    }
}

TEST(PreciseTimer, AHandlerMayStartItAgain)
{
    TPreciseTimer timer;
    int fired = 0;
    timer.OnTimeout = [&] {
        if (++fired < 3) timer.StartIn(1'000'000);
    };
    timer.StartIn(1'000'000);
    ASSERT_TRUE(RunUntil([&] { return fired == 3; }, 10000));
    EXPECT_FALSE(timer.IsActive());
}
