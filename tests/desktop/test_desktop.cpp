// The real program on a desktop: a virtual 1366x768 screen with a window
// manager. Every window the menus and tool bars open, normal and maximised,
// leaves the program at rest, fits the screen, and every dialog belongs to the
// window that opened it.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include "comm/async64.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "kv10/UnitDane10.h"
#include "platform/TApplication.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/OtherClient.h"
#include "tests/desktop/RestProbe.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/UnitRadio.h"

namespace {
// The sanitizers' checks roughly double the processor time of the same work;
// the limits below are the normal build's.
#ifdef __SANITIZE_ADDRESS__
constexpr long long CpuScale = 2;
#else
constexpr long long CpuScale = 1;
#endif

const int ScreenW = 1366, ScreenH = 768;

// Runs the event loop until ready() holds; false after boundMs.
bool WaitFor(const std::function<bool()> &ready, int boundMs = 10000)
{
    if (ready()) return true;
    QEventLoop loop;
    QTimer poll, bound;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready()) {
            done = true;
            loop.quit();
        }
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(10);
    bound.setSingleShot(true);
    bound.start(boundMs);
    loop.exec();
    return done;
}

QString NameOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
           QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
}

// Every shown top-level window lies inside the screen, frame included.
QStringList WindowsOffScreen()
{
    QStringList out;
    const QRect screen(0, 0, ScreenW, ScreenH);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        const QRect f = w->frameGeometry();
        if (!screen.contains(f))
            out << NameOf(w) + QStringLiteral(" at %1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
    }
    return out;
}

// A dialog belongs to the window that opened it: the window manager keeps it above that one.
QString NotTransientFor(QWidget *dialog, QWidget *opener)
{
    QWindow *h = dialog->windowHandle();
    QWindow *want = opener->window()->windowHandle();
    if (h && want && h->transientParent() == want) return QString();
    return NameOf(dialog) + QStringLiteral(" is transient for ") +
           (h && h->transientParent() ? h->transientParent()->objectName() + QLatin1Char(' ') + h->transientParent()->title()
                                      : QStringLiteral("no window"));
}

struct DesktopTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        // No port of the machine is opened: every name stands for a path that is not there.
        for (int n = 1; n <= 8; ++n)
            TComm64::SetPortsSetting(QStringLiteral("COM%1").arg(n),
                                     qEnvironmentVariable("T10_TEST_HOME") + QStringLiteral("/no-port"));
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            messages << t;
            return int(T10Dlg::No);
        });
        T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
        LoadProgramTranslations();
        FormSplash = new TFormSplash();
        FormSplash->show();
        CreateStartupWindows();
        TFormHaslo::ConfirmDelayMs = 0;
        Form1->show();
        // The first idle moment asks for the password and makes new KV-10 data.
        std::function<void()> login = [&] {
            if (FormHaslo->isVisible()) {
                FormHaslo->Edit1->setText(DefaultFilePassword());
                FormHaslo->BitBtn1Click();
            } else {
                QTimer::singleShot(5, FormHaslo, login);
            }
        };
        QTimer::singleShot(0, FormHaslo, login);
        // Once logged in, the main window is asked for the focus as a user's click would,
        // in case the window manager gave it to none when the login box closed.
        ASSERT_TRUE(WaitFor([] {
            const bool in = CurrentUser >= 0 && FormDn;
            if (in && !Form1->isActiveWindow()) Form1->activateWindow();
            return in && Form1->isActiveWindow();
        }))
            << messages.join("; ").toStdString();
    }
    void TearDown() override
    {
        DestroyStartupWindows();
        delete FormSplash;
        FormSplash = nullptr;
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
    }

    // The program settles and then rests for ms: no idle pass repeats (RestProbe),
    // the caption as it was, no timer firing faster than its interval. What marks
    // a loop is those counts; processor time here, in the display and in the
    // window manager only has to stay far below a loop's (50 % of a core and up),
    // with room for the expose and paint traffic of a loaded machine.
    void ExpectRest(const QString &what, int ms)
    {
        TRestSample s;
        if (!probe.Settle(&s)) {
            ADD_FAILURE() << what.toStdString() << ": never settles; " << s.Describe().toStdString();
            restless = true;
            return;
        }
        s = probe.Watch(ms);
        // A single watch is short: 15 % of a core (and one clock tick of the
        // other processes); over all watches of a test together 10 % (CheckTotals).
        const long long limit = ms * 15 / 100, tick = 10;
        const bool rests = s.Quiet() && s.cpuMs <= limit * CpuScale &&
                           s.serverCpuMs <= limit + tick && s.wmCpuMs <= limit + tick && s.timerFaults.isEmpty();
        EXPECT_TRUE(rests) << what.toStdString() << ": " << s.Describe().toStdString();
        if (!rests) restless = true;
        total.ms += s.ms;
        total.cpuMs += s.cpuMs;
        total.serverCpuMs += s.serverCpuMs;
        total.wmCpuMs += s.wmCpuMs;
        const QStringList off = WindowsOffScreen();
        EXPECT_TRUE(off.isEmpty()) << what.toStdString() << ": " << off.join("; ").toStdString();
    }
    void CheckTotals()
    {
        ASSERT_GE(total.ms, 2000);
        const long long limit = total.ms / 10;
        EXPECT_LE(total.cpuMs, limit * CpuScale) << total.Describe().toStdString();
        EXPECT_LE(total.serverCpuMs, limit) << total.Describe().toStdString();
        EXPECT_LE(total.wmCpuMs, limit) << total.Describe().toStdString();
    }

    void AwayAndBack(XDesk::TConnection &x, XDesk::TOtherClient &other,
                     const std::function<void(XDesk::TWindow)> &activate);

    TRestProbe probe;
    TRestSample total;  // the sum of all watches
    QStringList messages;
    bool restless = false;  // a spinning program makes every later step slow: stop there
};

struct TMdiRow {
    const char *action;  // the command (menu item or tool button)
    int watchMs;         // how long the rest is watched
};
}  // namespace

// Every editor of "Nowy" and the events list, normal and maximised.
TEST_F(DesktopTest, EveryEditorAndTheEventListRestNormalAndMaximised)
{
    const TMdiRow rows[] = {
        {"KV51", 400},        {"KV5V1081", 400},    {"KV6V21", 400},
        {"KV6V4plus1", 400},  {"KV6v61", 400},      {"KV10V21", 400},
        {"KV10V31", 400},     {"KV10V4plus1", 400}, {"KV10v431", 400},
        {"KV10v461", 400},    {"TB_events", 1000},  {"ObdiornikradiowyWR24K1", 400},
        {"ModuCMX41", 400},   {"Zuruvurad1", 1000},
    };
    for (const TMdiRow &r : rows) {
        const QString what = QString::fromLatin1(r.action);
        SCOPED_TRACE(r.action);
        QAction *a = FindAction(what);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        QMdiSubWindow *sub = Form1->MdiArea->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
        const QString title = sub->windowTitle();
        sub->showNormal();
        ExpectRest(what + QStringLiteral(" normal (") + title + QLatin1Char(')'), r.watchMs);
        if (restless) return;
        sub->showMaximized();
        ExpectRest(what + QStringLiteral(" maximised (") + title + QLatin1Char(')'), r.watchMs);
        // The caption shows the maximised child's title, when it has one.
        if (!title.isEmpty()) {
            EXPECT_TRUE(Form1->windowTitle().endsWith(QStringLiteral(" - [") + title + QLatin1Char(']')))
                << Form1->windowTitle().toStdString();
        }
        if (restless) return;
        sub->showNormal();
    }
    CheckTotals();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

namespace {
// The maximised children whose titles the MDI area puts into the caption: the
// events list, the controller window and an editor (whose title is empty).
const char *const MaximisedChildren[] = {"TB_events", "Zuruvurad1", "KV6V4plus1"};
}  // namespace

// Another application takes the activation and gives it back, with a maximised
// child open: in both states nothing fights over the caption (no caption
// change, no idle pass beyond the timers' own) and the processor rests.
void DesktopTest::AwayAndBack(XDesk::TConnection &x, XDesk::TOtherClient &other,
                              const std::function<void(XDesk::TWindow)> &activate)
{
    for (const char *action : MaximisedChildren) {
        SCOPED_TRACE(action);
        const QString what = QString::fromLatin1(action);
        QAction *a = FindAction(what);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        QMdiSubWindow *sub = Form1->MdiArea->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
        sub->showMaximized();
        ASSERT_TRUE(WaitFor([&] { return sub->isMaximized() && Form1->isActiveWindow(); }));

        activate(other.Window(x));
        ASSERT_TRUE(WaitFor([&] { return !Form1->isActiveWindow() && QApplication::activeWindow() == nullptr; }))
            << "the other window never took the activation";
        ExpectRest(what + QStringLiteral(" maximised, another application active"), 2000);
        if (restless) return;

        activate(XDesk::TWindow(Form1->winId()));
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); })) << "the main window never came back";
        ExpectRest(what + QStringLiteral(" maximised, the main window active again"), 2000);
        if (restless) return;
        // The caption shows the maximised child's title again, when it has one.
        const QString title = sub->windowTitle();
        if (!title.isEmpty()) {
            EXPECT_TRUE(Form1->windowTitle().endsWith(QStringLiteral(" - [") + title + QLatin1Char(']')))
                << Form1->windowTitle().toStdString();
        }
        sub->showNormal();
    }
    CheckTotals();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(DesktopTest, AnotherApplicationActiveWithAMaximisedChildRests)
{
    XDesk::TConnection x;
    ASSERT_TRUE(x.Ok());
    XDesk::TOtherClient other;
    QString error;
    ASSERT_TRUE(other.Start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return other.Window(x) != 0; })) << "no window of the other client";
    AwayAndBack(x, other, [&](XDesk::TWindow w) { x.ActivateThroughWindowManager(w); });
}

// The same with no window manager: the input focus moves between the windows.
TEST_F(DesktopTest, AnotherApplicationFocusedWithoutAWindowManagerRests)
{
    XDesk::TConnection x;
    ASSERT_TRUE(x.Ok());
    XDesk::TOtherClient other;
    QString error;
    ASSERT_TRUE(other.Start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return other.Window(x) != 0; })) << "no window of the other client";
    DesktopSession::StopWindowManager();
    // The window manager is back for the tests after this one, however this one ends.
    struct TRestart {
        ~TRestart()
        {
            std::string e;
            if (!DesktopSession::StartWindowManager(&e)) ADD_FAILURE() << "window manager: " << e;
        }
    } restart;
    x.Focus(XDesk::TWindow(Form1->winId()));
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); })) << "the main window never took the focus";
    AwayAndBack(x, other, [&](XDesk::TWindow w) { x.Focus(w); });
}

namespace {
enum class TOpens { Window, Dialog };
struct TWindowRow {
    const char *action;
    TOpens opens;
};
}  // namespace

// The windows and dialogs of the menus and tool bars: each fits the screen, a
// dialog is transient for the main window, and the program rests while it shows.
TEST_F(DesktopTest, EveryWindowAndDialogFitsBelongsAndRests)
{
    const TWindowRow rows[] = {
        {"ToolButton5", TOpens::Window},         {"ToolButton2", TOpens::Window},
        {"Pomoc2", TOpens::Window},              {"Zmianahasa1", TOpens::Dialog},
        {"Uytkownicyprogramu1", TOpens::Dialog}, {"Konfiguracja2", TOpens::Dialog},
        {"Oprogramie1", TOpens::Dialog},         {"Wybr1", TOpens::Dialog},
        {"ImportujdaneDOS1", TOpens::Dialog},
    };
    for (const TWindowRow &r : rows) {
        const QString what = QString::fromLatin1(r.action);
        SCOPED_TRACE(r.action);
        QAction *a = FindAction(what);
        ASSERT_NE(a, nullptr);
        // A user's command comes from the main window: it is the active one.
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
        QSet<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) before << w;
        QStringList seen;
        if (r.opens == TOpens::Dialog) {
            // The command waits in its dialogs' own loops: look at each from there, then close it.
            bool busy = false, done = false;
            const int level = QThread::currentThread()->loopLevel();
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, Form1, [&] {
                QWidget *d = QApplication::activeModalWidget();
                // Only from inside the dialog's own loop (a window may be shown with events
                // processed before its loop runs): closed before, the loop would run for ever.
                if (busy || done || !d || QThread::currentThread()->loopLevel() <= level) return;
                busy = true;
                seen << NameOf(d);
                ExpectRest(what + QStringLiteral(" (") + NameOf(d) + QLatin1Char(')'), 400);
                const QString t = NotTransientFor(d, Form1);
                EXPECT_TRUE(t.isEmpty()) << t.toStdString();
                if (auto *dlg = qobject_cast<QDialog *>(d))
                    dlg->reject();
                else
                    d->close();
                busy = false;
            });
            look.start(10);
            a->trigger();
            done = true;
            EXPECT_FALSE(seen.isEmpty()) << "no dialog; " << messages.join("; ").toStdString();
        } else {
            a->trigger();
            QWidget *shown = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !before.contains(w) && w->windowHandle() && w->windowHandle()->isExposed())
                        shown = w;
                return shown != nullptr;
            })) << "no window; "
                << messages.join("; ").toStdString();
            ExpectRest(what + QStringLiteral(" (") + NameOf(shown) + QLatin1Char(')'), 400);
            if (qobject_cast<QDialog *>(shown)) {
                const QString t = NotTransientFor(shown, Form1);
                EXPECT_TRUE(t.isEmpty()) << t.toStdString();
            }
            shown->close();
        }
        if (restless) return;
    }
    // And with everything closed again, two seconds of rest.
    ExpectRest(QStringLiteral("main window"), 2000);
    CheckTotals();
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) {
        fprintf(stderr, "No private test folder: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath("cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", QDir(home.path()).filePath("run").toUtf8());
    QDir().mkpath(QDir(home.path()).filePath("run"));
    QFile::setPermissions(QDir(home.path()).filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("T10_TEST_HOME", home.path().toUtf8());
    TFormRadio::NameListDir = home.path();
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    std::string error;
    if (!DesktopSession::Start(ScreenW, ScreenH, &error)) {
        fprintf(stderr, "No desktop: %s\n", error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int rc;
    {
        TApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    DesktopSession::Stop();
    return rc;
}
