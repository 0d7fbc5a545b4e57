// What the on-line tests share: the program started with a logged-in user
// whose message boxes are answered Yes, a blocking event loop as the program
// runs, and keys typed into a keypad window.
#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStringList>
#include <QTimer>
#include "comm/Online.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitZegar.h"
#include "core/Teksty.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/Pty.h"

// Waits in a blocking event loop, as the program runs: the idle handler runs
// whenever the queue empties (processEvents alone never lets it).
inline bool Until(const std::function<bool()> &cond, int ms = 5000)
{
    if (cond()) return true;
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cond()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.setSingleShot(true);
    limit.start(ms);
    loop.exec();
    return cond();
}

inline void TypeKeys(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

// Shared data reset, the line on port, the start-up windows, user 1 with
// every right; every message box's text goes to shown, answered *answer (Yes
// without one).
inline void StartOnlineProgram(TPty &line, const char *port, QStringList &shown, const int *answer = nullptr)
{
    ResetSharedData();
    LogClear();
    ASSERT_TRUE(line.Ok());
    line.Attach(port);
    CreateStartupWindows();
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
    T10Dlg::SetAnswerer([&shown, answer](const QString &t, T10Dlg::Kind) {
        shown << t;
        return answer ? *answer : int(T10Dlg::Yes);
    });
}

// A late reply sets the heartbeat anew: ticks until it has run out, then once
// more, so the lamps are painted by a tick that sees the link dead.
inline void TickUntilDead(TKeypadWindow *w)
{
    for (int i = 0; i < 100 && w->AliveTicks() > 0; ++i) w->Timer1Timer();
    EXPECT_EQ(w->AliveTicks(), 0);
    w->Timer1Timer();
}

// The KV-10 board of a dead link: input and output lamps grey, the partition
// lamps keep the last states (partition A armed).
inline void ExpectKv10DeadLamps()
{
    EXPECT_EQ(FormKeypad->InputLamps[0][1]->Brush().Color(), clBtnFace);
    EXPECT_EQ(FormKeypad->OutputLamps[0]->Brush().Color(), clBtnFace);
    EXPECT_EQ(FormKeypad->PartitionLamps[0][1]->Brush().Color(), clGreen);
}

// Reported, not asserted: the time per poll over the next polls counted by
// count(), with no poll sent by the response timer; -1 when they never came.
inline double MsPerPoll(const std::function<int()> &count, int polls)
{
    const int from = count();
    LogClear();
    QElapsedTimer t;
    t.start();
    if (!Until([&] { return count() >= from + polls; }, 30000)) return -1;
    const double per = double(t.elapsed()) / polls;
    EXPECT_EQ(LogLines().filter(QStringLiteral("Rs Timeout, cnt=")).size(), 0);
    return per;
}

// ---- the on-line windows over a lost port and a silent panel ----

enum class OnlineWindowKind { Keypad, Troubles, Clock };
enum class LineFault { PortLost, Silent };
inline const char *OnlineWindowName(OnlineWindowKind w)
{
    return w == OnlineWindowKind::Keypad ? "Keypad" : w == OnlineWindowKind::Troubles ? "Troubles" : "Clock";
}
inline QWidget *OnlineWindowOf(TKeypadWindow *kp, OnlineWindowKind w)
{
    return w == OnlineWindowKind::Troubles ? static_cast<QWidget *>(FormAwarie)
                                           : w == OnlineWindowKind::Clock ? static_cast<QWidget *>(FormZegar) : kp;
}

// Opens the window from keypad kp and runs fault inside it (the clock dialog
// is modal: fault runs in it; with the panel silent its Tak is given first),
// then checks what the user sees: on a lost port every on-line window closed
// before the one box; on a silent panel nothing said one tick before the
// on-line time-out, then the keypad's caption and the trouble list say that
// the panel does not answer, and a clock setting is dropped with a box.
inline void CheckOnlineWindowFault(TKeypadWindow *kp, OnlineWindowKind w, LineFault f, TPty &line, const QString &port,
                                   QStringList &shown, int timeoutTicks, const std::function<void()> &silence)
{
    const QString silent = QStringLiteral("Centrala alarmowa nie odpowiada.");
    QList<bool> up;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        shown << t;
        up << (kp->isVisible() || FormAwarie->isVisible() || FormZegar->isVisible());
        return int(T10Dlg::Yes);
    });
    QWidget *win = OnlineWindowOf(kp, w);
    bool ran = false;
    const auto fault = [&] {
        ran = true;
        ASSERT_TRUE(win->isVisible());
        if (f == LineFault::PortLost) {
            line.CloseMaster();
            const bool closed = Until([&] { return !win->isVisible(); }, 5000);
            EXPECT_TRUE(closed);
            if (!closed && w == OnlineWindowKind::Clock) FormZegar->reject();
            return;
        }
        silence();
        if (w == OnlineWindowKind::Clock) FormZegar->BitBtn1->Click();
    };
    if (w == OnlineWindowKind::Troubles) kp->BitBtn1Click();
    if (w == OnlineWindowKind::Clock) {
        QTimer::singleShot(0, fault);
        kp->BitBtn2Click();
    } else {
        fault();
    }
    ASSERT_TRUE(ran);
    if (f == LineFault::PortLost) {
        ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
        EXPECT_EQ(shown, QStringList{Tekst(txt::PortLostText).arg(port)});
        EXPECT_EQ(up, QList<bool>{false});
        EXPECT_FALSE(kp->isVisible());
        EXPECT_FALSE(FormAwarie->isVisible());
        EXPECT_FALSE(FormZegar->isVisible());
        EXPECT_FALSE(TroubleRequest.Pending);
        EXPECT_FALSE(ClockRequest.Pending);
        return;
    }
    for (int i = 0; i + 1 < timeoutTicks; ++i) kp->Timer1Timer();
    EXPECT_FALSE(kp->windowTitle().endsWith(silent)) << kp->windowTitle().toStdString();
    if (w == OnlineWindowKind::Troubles) {
        EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Czekam na dane z centrali..."));
    }
    if (w == OnlineWindowKind::Clock) {
        EXPECT_TRUE(ClockRequest.Pending);
    }
    kp->Timer1Timer();
    EXPECT_TRUE(kp->windowTitle().endsWith(silent)) << kp->windowTitle().toStdString();
    if (w == OnlineWindowKind::Troubles) {
        EXPECT_EQ(FormAwarie->M1->toPlainText(), QStringLiteral("Czekam na dane z centrali...\n") + silent);
        EXPECT_EQ(FormAwarie->LinesColor, clBlack);
    }
    if (w == OnlineWindowKind::Clock) {
        EXPECT_FALSE(ClockRequest.Pending);
        ASSERT_TRUE(Until([&] { return !shown.isEmpty(); }, 3000));
        EXPECT_EQ(shown, QStringList{silent + QStringLiteral("\nCentrala nie potwierdziła ustawienia zegara.")});
    } else {
        EXPECT_TRUE(shown.isEmpty());
    }
}
