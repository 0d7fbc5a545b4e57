// The real program on a desktop: a virtual 1366x768 screen with a window
// manager. Every window the menus and tool bars open, normal and maximised,
// leaves the program at rest, fits the screen, and every dialog belongs to the
// window that opened it (on the display too: WM_TRANSIENT_FOR), or to the window of
// ours that stays on top above that one, and is never covered by one of ours.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QMessageBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitKonf.h"
#include "comm/UnitModem.h"
#include "comm/UnitZegar.h"
#include "comm/async64.h"
#include "core/DrukSG3.h"
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "core/UnitPrn.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "kv10/UnitDane10.h"
#include "platform/TApplication.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitTbl.h"
#include "shell/UnitTesty.h"
#include "platform/T10Settings.h"
#include "tests/common/FileDialogWatch.h"
#include "tests/common/UiInput.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/OtherClient.h"
#include "tests/desktop/RestProbe.h"
#include "tests/devices/AtModem.h"
#include "tests/devices/Pty.h"
#include "tests/devices/Tru100.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitLVLST.h"
#include "wireless/UnitNowaCz.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

namespace {
// The sanitizers' checks roughly double the processor time of the same work;
// the limits below are the normal build's.
#ifdef __SANITIZE_ADDRESS__
constexpr long long CpuScale = 2;
#else
constexpr long long CpuScale = 1;
#endif

const int ScreenW = 1366, ScreenH = 768;

// Runs the event loop until ready() holds; false after boundMs. (A template: the exact match
// wins over the stand-ins' spinning wait, which runs no event loop of its own.)
template <class F>
bool WaitFor(const F &ready, int boundMs = 10000)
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

// The window manager's view, read from the display.
xcb_connection_t *Display()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
xcb_atom_t Atom(const char *name)
{
    xcb_connection_t *c = Display();
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}
// The 32-bit values of a window's property (windows or atoms).
QList<quint32> Property(xcb_window_t w, const char *name)
{
    QList<quint32> out;
    xcb_connection_t *c = Display();
    if (!c) return out;
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) out << v[i];
    }
    free(r);
    return out;
}
xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(Display())).data->root; }
// Whether the window manager stacks `upper` above `lower` (both shown).
bool StackedAbove(QWidget *upper, QWidget *lower)
{
    const QList<quint32> order = Property(Root(), "_NET_CLIENT_LIST_STACKING");  // bottom to top
    const qsizetype u = order.indexOf(quint32(upper->winId())), l = order.indexOf(quint32(lower->winId()));
    return u >= 0 && l >= 0 && u > l;
}
QString StackingOf(const std::initializer_list<QWidget *> &ws)
{
    const QList<quint32> order = Property(Root(), "_NET_CLIENT_LIST_STACKING");
    QStringList out;
    for (QWidget *w : ws) out << NameOf(w) + QStringLiteral(" at %1").arg(order.indexOf(quint32(w->winId())));
    return out.join(QStringLiteral(", "));
}
// A dialog belongs to the window that opened it: the window manager keeps it above that one.
// Qt's transient parent and the display's own WM_TRANSIENT_FOR both name that window.
QString NotTransientFor(QWidget *dialog, QWidget *opener)
{
    QWindow *h = dialog->windowHandle();
    QWindow *want = opener->window()->windowHandle();
    if (h && want && h->transientParent() == want) {
        const QList<quint32> x = Property(xcb_window_t(dialog->winId()), "WM_TRANSIENT_FOR");
        if (x == QList<quint32>{quint32(opener->window()->winId())}) return QString();
        return NameOf(dialog) + QStringLiteral(" has WM_TRANSIENT_FOR ") +
               (x.isEmpty() ? QStringLiteral("none") : QString::number(x.value(0), 16)) +
               QStringLiteral(" on the display, not 0x") + QString::number(opener->window()->winId(), 16);
    }
    return NameOf(dialog) + QStringLiteral(" is transient for ") +
           (h && h->transientParent() ? h->transientParent()->objectName() + QLatin1Char(' ') + h->transientParent()->title()
                                      : QStringLiteral("no window"));
}

// The display's own stacking (XQueryTree of the root, bottom to top), with or without a window
// manager: a window counts by its top-level ancestor there (its frame under a window manager).
QList<quint32> RootChildren()
{
    QList<quint32> out;
    xcb_connection_t *c = Display();
    xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, xcb_query_tree(c, Root()), nullptr);
    if (r) {
        const xcb_window_t *v = xcb_query_tree_children(r);
        for (int i = 0; i < xcb_query_tree_children_length(r); ++i) out << v[i];
    }
    free(r);
    return out;
}
xcb_window_t TopLevelOf(xcb_window_t w)
{
    xcb_connection_t *c = Display();
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r) return 0;
        const xcb_window_t parent = r->parent, root = r->root;
        free(r);
        if (parent == root || parent == XCB_WINDOW_NONE) return w;
        w = parent;
    }
    return 0;
}
// A top-level window's place on the display, border included, when it is viewable.
QRect ViewableRect(xcb_window_t top)
{
    xcb_connection_t *c = Display();
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    if (!viewable) return QRect();
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    QRect out;
    if (g) out = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    free(g);
    return out;
}
// Our shown windows that the display stacks above `box` and that overlap it: empty when its
// whole area is visible. "Not stacked" when the box is not on the display.
QStringList Covering(QWidget *box)
{
    const QList<quint32> order = RootChildren();
    const xcb_window_t b = TopLevelOf(xcb_window_t(box->winId()));
    const qsizetype at = order.indexOf(b);
    const QRect area = ViewableRect(b);
    if (at < 0 || area.isEmpty()) return {NameOf(box) + QStringLiteral(" not stacked")};
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == box || !w->isVisible() || !w->internalWinId() || w->windowType() == Qt::ToolTip) continue;
        const xcb_window_t t = TopLevelOf(xcb_window_t(w->internalWinId()));
        const QRect r = ViewableRect(t);
        if (order.indexOf(t) > at && r.intersects(area))
            out << NameOf(w) + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}
// Whether the display stacks `upper` above `lower` (XQueryTree order of their top-level windows).
bool DisplayStacksAbove(QWidget *upper, QWidget *lower)
{
    const QList<quint32> order = RootChildren();
    const qsizetype u = order.indexOf(TopLevelOf(xcb_window_t(upper->winId()))),
                    l = order.indexOf(TopLevelOf(xcb_window_t(lower->winId())));
    return u >= 0 && l >= 0 && u > l;
}
// A window of a fixed size: the window manager is told its smallest and largest sizes are the
// one it has (WM_NORMAL_HINTS), and offers no resize. Empty when so.
QString NotFixedSize(QWidget *w)
{
    const QList<quint32> h = Property(xcb_window_t(w->winId()), "WM_NORMAL_HINTS");
    constexpr quint32 PMinSize = 1u << 4, PMaxSize = 1u << 5;
    const QString size = QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    if (h.size() < 9) return NameOf(w) + QStringLiteral(": no size hints");
    if (!(h[0] & PMinSize) || !(h[0] & PMaxSize) || h[5] != h[7] || h[6] != h[8] || int(h[5]) != w->width() ||
        int(h[6]) != w->height())
        return NameOf(w) + QStringLiteral(": size %1, hints flags %2 min %3x%4 max %5x%6")
                               .arg(size).arg(h[0], 0, 16).arg(h[5]).arg(h[6]).arg(h[7]).arg(h[8]);
    if (Property(xcb_window_t(w->winId()), "_NET_WM_ALLOWED_ACTIONS").contains(quint32(Atom("_NET_WM_ACTION_RESIZE"))))
        return NameOf(w) + QStringLiteral(": the window manager offers a resize");
    return QString();
}
// A picture of the screen when T10_SHOTS_DIR names a folder.
void Shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("T10_SHOTS_DIR");
    if (dir.isEmpty() || !QGuiApplication::primaryScreen()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
// Frame centres within a frame's thickness of each other.
// A window's place as the display has it (its frame under a window manager), which Qt learns
// only later; Qt's own until the window is viewable there.
QRect OnDisplay(const QWidget *w)
{
    if (w->internalWinId()) {
        const QRect r = ViewableRect(TopLevelOf(xcb_window_t(w->internalWinId())));
        if (!r.isEmpty()) return r;
    }
    return w->frameGeometry();
}
bool CentredOver(const QWidget *w, const QWidget *over)
{
    const QPoint d = OnDisplay(w).center() - OnDisplay(over).center();
    return std::abs(d.x()) <= 12 && std::abs(d.y()) <= 24;
}
// Closes a dialog or window as its close box does.
void CloseWindow(QWidget *w)
{
    if (auto *dlg = qobject_cast<QDialog *>(w))
        dlg->reject();
    else
        w->close();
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
        // The first idle moment asks for the password and makes new KV-10 data. The login is
        // answered once the window manager shows it over the main window (or after a bound);
        // what it was transient for and where it stood are kept for the login test.
        QElapsedTimer since;
        since.start();
        std::function<void()> login = [&] {
            const bool shown = FormHaslo->isVisible() && FormHaslo->windowHandle() &&
                               FormHaslo->windowHandle()->isExposed() && Form1->windowHandle()->isExposed();
            if (shown && (CentredOver(FormHaslo, Form1) || since.elapsed() > 20000)) {
                loginOwner = NotTransientFor(FormHaslo, Form1);
                loginCentred = CentredOver(FormHaslo, Form1);
                loginWhere = QStringLiteral("login at %1,%2 %3x%4, main window at %5,%6 %7x%8")
                                 .arg(FormHaslo->frameGeometry().x()).arg(FormHaslo->frameGeometry().y())
                                 .arg(FormHaslo->frameGeometry().width()).arg(FormHaslo->frameGeometry().height())
                                 .arg(Form1->frameGeometry().x()).arg(Form1->frameGeometry().y())
                                 .arg(Form1->frameGeometry().width()).arg(Form1->frameGeometry().height());
                loginActions = Property(xcb_window_t(FormHaslo->winId()), "_NET_WM_ALLOWED_ACTIONS");
                Shot(QStringLiteral("desktop-login"));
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
        }, 30000))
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

    // Runs `open`, which waits in modal windows' own loops; each modal window that comes up
    // in them is given to `inside` from inside its loop and closed afterwards (unless
    // `inside` closed it). Returns how many came.
    int InsideModals(const std::function<void()> &open, const std::function<void(QWidget *, int)> &inside)
    {
        int count = 0;
        bool busy = false, done = false;
        QWidget *outer = QApplication::activeModalWidget();
        QPointer<QWidget> last;
        const int level = QThread::currentThread()->loopLevel();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, Form1, [&] {
            QWidget *d = QApplication::activeModalWidget();
            // Only from inside the window's own loop: closed before, the loop would run for ever.
            if (busy || done || !d || d == outer || (d == last && d->isVisible()) ||
                QThread::currentThread()->loopLevel() <= level)
                return;
            busy = true;
            last = d;
            inside(d, count++);
            if (last && last->isVisible()) CloseWindow(last);
            busy = false;
        });
        look.start(10);
        open();
        done = true;
        return count;
    }
    // While it lives, boxes and file dialogs are shown for real (no answerers), as a user sees them.
    struct TRealBoxes {
        explicit TRealBoxes(DesktopTest *t) : test(t)
        {
            T10Dlg::SetAnswerer(nullptr);
            T10Dlg::SetFileAnswerer(nullptr);
        }
        ~TRealBoxes()
        {
            T10Dlg::SetAnswerer([t = test](const QString &text, T10Dlg::Kind) {
                t->messages << text;
                return int(T10Dlg::No);
            });
            T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
        }
        DesktopTest *test;
    };
    // The dialog belongs to `opener`: transient for it, stacked above it by the window manager
    // and opened over it (its centre on the opener's window).
    void ExpectBelongs(QWidget *dialog, QWidget *opener, const QString &what)
    {
        const QString t = NotTransientFor(dialog, opener);
        EXPECT_TRUE(t.isEmpty()) << what.toStdString() << ": " << t.toStdString();
        EXPECT_TRUE(WaitFor([&] { return StackedAbove(dialog, opener->window()); }, 5000))
            << what.toStdString() << ": " << StackingOf({dialog, opener->window()}).toStdString();
        EXPECT_TRUE(WaitFor([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }, 5000))
            << what.toStdString() << ": never shown";
        // Placed by the window manager (a loaded machine may take its time): its centre on the opener.
        const bool over = WaitFor([&] { return OnDisplay(opener->window()).contains(OnDisplay(dialog).center()); }, 10000);
        const QRect d = OnDisplay(dialog), o = OnDisplay(opener->window());
        EXPECT_TRUE(over) << what.toStdString() << ": at " << d.x() << "," << d.y() << " " << d.width() << "x"
                          << d.height() << ", opener at " << o.x() << "," << o.y() << " " << o.width() << "x" << o.height();
        Shot(QStringLiteral("desktop-") + what);
    }
    void AwayAndBack(XDesk::TConnection &x, XDesk::TOtherClient &other,
                     const std::function<void(XDesk::TWindow)> &activate);
    void BoxesOverStayOnTopWindows(bool windowManager, XDesk::TConnection &x);
    void WindowsShownAgain(bool windowManager);

    TRestProbe probe;
    TRestSample total;  // the sum of all watches
    QStringList messages;
    QString loginOwner, loginWhere;  // what the login was transient for (empty: the main window), where
    bool loginCentred = false;
    QList<quint32> loginActions;     // what the window manager allows with the login window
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

// The login of the first idle moment belongs to the main window wherever the window manager
// placed that, stands centred over it, and is a fixed-size tool window: no resize frame.
TEST_F(DesktopTest, LoginBelongsToTheMainWindowAndStandsOverIt)
{
    EXPECT_TRUE(loginOwner.isEmpty()) << loginOwner.toStdString();
    EXPECT_TRUE(loginCentred) << loginWhere.toStdString();
    ASSERT_FALSE(loginActions.isEmpty());
    EXPECT_FALSE(loginActions.contains(quint32(Atom("_NET_WM_ACTION_RESIZE"))));
    // A later password question is the same dialog over the same window (closed: no change).
    EXPECT_EQ(InsideModals([] { FindAction(QStringLiteral("Zmianahasa1"))->trigger(); },
                           [&](QWidget *d, int n) {
                               if (n > 0) return;
                               EXPECT_EQ(d, FormHaslo);
                               ExpectBelongs(d, Form1, QStringLiteral("password-change"));
                               EXPECT_TRUE(WaitFor([&] { return CentredOver(d, Form1); }))
                                   << "at " << d->frameGeometry().x() << "," << d->frameGeometry().y()
                                   << ", main window at " << Form1->frameGeometry().x() << "," << Form1->frameGeometry().y();
                           }),
              1);
}

namespace {
struct TNestedRow {
    const char *name;
    std::function<void()> open;                   // opens the first modal window
    std::function<void(DesktopTest *, QWidget *)> inside;  // from inside it: opens and checks the next
};
}  // namespace

// A dialog or box opened from a modal dialog belongs to that dialog, not to the main window.
TEST_F(DesktopTest, DialogsAndBoxesOpenedFromDialogsBelongToThem)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString missing = QDir(tmp.path()).filePath(QStringLiteral("not-there"));
    TPrintCanvas::SetPrinterQuery([] { return QList<TPrinterInfo>(); });
    const TNestedRow rows[] = {
        {"configuration-modem-details", [] { FindAction(QStringLiteral("Konfiguracja2"))->trigger(); },
         [](DesktopTest *t, QWidget *konf) {
             EXPECT_EQ(t->InsideModals([] { FormKonf->BitBtnModemClick(); },
                                       [&](QWidget *d, int) {
                                           EXPECT_EQ(d, FormModem);
                                           t->ExpectBelongs(d, konf, QStringLiteral("configuration-modem-details"));
                                       }),
                       1);
         }},
        {"configuration-data-folder-refused", [] { FindAction(QStringLiteral("Konfiguracja2"))->trigger(); },
         [&missing](DesktopTest *t, QWidget *konf) {
             const QString was = DataDir;
             TRealBoxes real(t);
             EXPECT_EQ(t->InsideModals(
                           [&] {
                               FormKonf->Edit1->SetText(missing);
                               EXPECT_FALSE(FormKonf->ApplyDataFolder());
                           },
                           [&](QWidget *d, int) {
                               EXPECT_TRUE(qobject_cast<QMessageBox *>(d)) << NameOf(d).toStdString();
                               t->ExpectBelongs(d, konf, QStringLiteral("configuration-data-folder-refused"));
                           }),
                       1);
             EXPECT_EQ(DataDir, was);
             FormKonf->Edit1->SetText(was);  // the dialog closes only with a usable folder
         }},
        {"print-grid-no-printer", [] { PrintReportPreview(TReportSection::Info); },
         [](DesktopTest *t, QWidget *grid) {
             EXPECT_EQ(grid, FormDrukSG);
             // The report window moved well away from the main window's centre.
             const QPoint to = Form1->frameGeometry().center() - QPoint(200, 0);
             // Its place from its size, once it has one (on a loaded machine the window may be
             // handed over before it is laid out and shown).
             ASSERT_TRUE(WaitFor([&] { return grid->isVisible() && grid->frameGeometry().height() > 100 && OnDisplay(grid).height() > 100; }, 60000))
                 << grid->frameGeometry().width() << "x" << grid->frameGeometry().height();
             const auto target = [&] { return to - QPoint(grid->frameGeometry().width() / 2, grid->frameGeometry().height() / 2); };
             grid->move(target());
             // Where it was moved, on the display. A move the window manager answered with its
             // own earlier placement (a loaded machine) is asked again, a pixel apart, as Qt
             // takes a move to where it believes the window is for done.
             QElapsedTimer asked;
             asked.start();
             int again = 0;
             EXPECT_TRUE(WaitFor([&] {
                 if ((OnDisplay(grid).center() - to).manhattanLength() <= 40) return true;
                 if (asked.elapsed() > 1000) {
                     grid->move(target() + QPoint(++again % 2, 0));
                     asked.restart();
                 }
                 return false;
             }))
                 << "report window at " << OnDisplay(grid).x() << "," << OnDisplay(grid).y() << ", asked again "
                 << again << " times";
             TRealBoxes real(t);
             // "Brak drukarki", then the PDF file's save dialog (cancelled).
             EXPECT_EQ(t->InsideModals([] { FormDrukSG->PrintWithSetup(); },
                                       [&](QWidget *d, int n) {
                                           const bool right = n == 0 ? qobject_cast<QMessageBox *>(d) != nullptr
                                                                     : qobject_cast<QFileDialog *>(d) != nullptr;
                                           EXPECT_TRUE(right) << n << ": " << NameOf(d).toStdString();
                                           t->ExpectBelongs(d, grid, QStringLiteral("print-grid-no-printer-%1").arg(n));
                                           EXPECT_TRUE(WaitFor([&] { return CentredOver(d, grid); }))
                                               << n << ": at " << OnDisplay(d).x() << "," << OnDisplay(d).y()
                                               << " " << d->width() << "x" << d->height() << ", report window at "
                                               << OnDisplay(grid).x() << "," << OnDisplay(grid).y() << " "
                                               << OnDisplay(grid).width() << "x" << OnDisplay(grid).height();
                                           // The grid itself stays above the main window meanwhile.
                                           EXPECT_TRUE(WaitFor([&] { return StackedAbove(grid, Form1); })) << StackingOf({d, grid, Form1}).toStdString();
                                       }),
                       2);
             // The page preview (the program's own) belongs to the report window as well.
             EXPECT_EQ(t->InsideModals([] { FormDrukSG->ShowPagePreview(); },
                                       [&](QWidget *d, int) {
                                           EXPECT_TRUE(qobject_cast<TPagePreview *>(d) != nullptr) << NameOf(d).toStdString();
                                           t->ExpectBelongs(d, grid, QStringLiteral("print-grid-page-preview"));
                                       }),
                       1);
         }},
    };
    for (const TNestedRow &r : rows) {
        SCOPED_TRACE(r.name);
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
        const int n = InsideModals(r.open, [&](QWidget *first, int k) {
            if (k > 0) return;
            ExpectBelongs(first, Form1, QString::fromLatin1(r.name) + QStringLiteral("-first"));
            r.inside(this, first);
        });
        EXPECT_GE(n, 1) << messages.join("; ").toStdString();
    }
    TPrintCanvas::SetPrinterQuery(nullptr);
}

// The file dialogs of the commands over a data folder of 3,000 files, under the window
// manager: each belongs to the main window and lists the folder without opening a file of it.
// Then the page preview: PageDown at its opening turns the page, Return prints.
TEST_F(DesktopTest, FileDialogsListABigDataFolderAndThePreviewTurnsPages)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The main window's dialogs are made over an empty folder; each row reads a folder of its
    // own (a dialog reads a folder once).
    DataDir = QDir(tmp.path()).filePath(QStringLiteral("pusty")) + QLatin1Char('/');
    QDir().mkpath(DataDir);
    Form1->FileDialog(false);
    Printer().SetPdfFile(QString());
    TPrintCanvas::SetPrinterQuery([] { return QList<TPrinterInfo>(); });
    struct TDialogRow {
        const char *name;
        std::function<void(const QString &folder)> open;
    };
    const TDialogRow rows[] = {
        {"open-command",
         [](const QString &folder) {
             DataDir = folder + QLatin1Char('/');
             Form1->Otwrz1Click(nullptr);
         }},
        {"save-as-command",
         [](const QString &folder) {
             DataDir = folder + QLatin1Char('/');
             Form1->Zapiszjako1Click(nullptr);
         }},
        {"pdf-of-a-print",
         [](const QString &folder) {
             TRegistry(RegistryKey).Write(QStringLiteral("PdfFolder"), folder);
             Printer().SetupDialog(Form1, QStringLiteral("Raport"));
         }},
    };
    TRealBoxes real(this);
    for (const TDialogRow &r : rows) {
        SCOPED_TRACE(r.name);
        const QString folder = QDir(tmp.path()).filePath(QString::fromLatin1(r.name));
        FillDataFolder(folder, 3000);
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
        TOpenWatch watch(folder);
        ASSERT_TRUE(watch.Ok());
        TLoadedFolders loaded;
        int dialogs = 0;
        InsideModals([&] { r.open(folder); }, [&](QWidget *d, int) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd) return;  // the box before the PDF dialog: no printer
            ++dialogs;
            EXPECT_TRUE(WaitFor([&] { return loaded.Loaded(folder); }, 30000)) << "the folder was never read whole";
            // Shown in the list: the folder first, as the list sorts it.
            EXPECT_TRUE(WaitFor([&] {
                auto *list = fd->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
                return list && list->indexAt(QPoint(4, 4)).data().toString() == QStringLiteral("archiwum");
            }));
            ExpectBelongs(fd, Form1, QStringLiteral("file-dialog-") + QString::fromLatin1(r.name));
        });
        EXPECT_EQ(dialogs, 1);
        const QStringList opened = watch.Opened();
        EXPECT_TRUE(opened.isEmpty()) << opened.size() << " files opened, e.g. " << opened.mid(0, 5).join(", ").toStdString();
    }

    TPrintPages pages;
    pages.Pages = 3;
    TPagePreview preview(Form1, QStringLiteral("Podgląd wydruku"), pages);
    int printed = 0;
    preview.OnPrint = [&] { ++printed; };
    EXPECT_EQ(InsideModals([&] { preview.exec(); },
                           [&](QWidget *d, int) {
                               ASSERT_EQ(d, &preview);
                               ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == d; }));
                               ui::ShortcutKey(QApplication::focusWidget(), Qt::Key_PageDown, Qt::NoModifier);
                               EXPECT_EQ(preview.Page(), 2);
                               EXPECT_TRUE(WaitFor([&] { return preview.PageLabel->text().contains(QStringLiteral("2")); }));
                               QCoreApplication::processEvents();
                               Shot(QStringLiteral("desktop-page-preview-2"));
                               ui::ShortcutKey(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                               EXPECT_EQ(printed, 1);
                           }),
              1);
    TPrintCanvas::SetPrinterQuery(nullptr);
}

// The TRU-100 window's "Nowe urządzenie" belongs to the window it is opened from and has a
// fixed size, and a box
// raised while the stay-on-top level chart is up (the port pulled out) comes above the chart.
TEST_F(DesktopTest, Tru100DialogsAndTheBoxOverTheLevelChart)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TTru100 dev{pty};
    TComm64::SetPortsSetting(QStringLiteral("Com2"), pty.SlavePath());
    Form1->PortRS.SetName("Com2");
    FindAction(QStringLiteral("Zuruvurad1"))->trigger();
    ASSERT_NE(FormRbz, nullptr);
    ASSERT_TRUE(WaitFor([] { return FormRbz && !FormRbz->ControllerVersion.isEmpty() && CommState == stop_ &&
                                    RbzReadBlockNo == RbzNoPass && DataReadDone; }, 20000))
        << messages.join("; ").toStdString();

    FormRbz->BitBtn5Click();
    ASSERT_TRUE(WaitFor([] { return FormNowaCz->isVisible() && FormNowaCz->windowHandle()->isExposed(); }));
    ExpectBelongs(FormNowaCz, FormRbz, QStringLiteral("tru100-new-device"));
    const QString nowaFixed = NotFixedSize(FormNowaCz);
    EXPECT_TRUE(nowaFixed.isEmpty()) << nowaFixed.toStdString();
    FormNowaCz->close();
    ASSERT_TRUE(WaitFor([] { return !FormNowaCz->isVisible(); }));

    TRealBoxes real(this);
    EXPECT_EQ(InsideModals([] { FormRbz->BitBtn7Click(); },
                           [&](QWidget *d, int n) {
                               if (n == 0) {
                                   EXPECT_EQ(d, FormLVLST);
                                   ExpectBelongs(d, FormRbz, QStringLiteral("tru100-level-chart"));
                                   // The adapter is pulled out: the lost-port box comes while the chart is up.
                                   bool seen = false;
                                   EXPECT_EQ(InsideModals(
                                                 [&] {
                                                     pty.CloseMaster();
                                                     WaitFor([&] { return seen && QApplication::activeModalWidget() == FormLVLST; });
                                                 },
                                                 [&](QWidget *box, int) {
                                                     EXPECT_TRUE(qobject_cast<QMessageBox *>(box)) << NameOf(box).toStdString();
                                                     ExpectBelongs(box, FormLVLST, QStringLiteral("tru100-lost-port-over-chart"));
                                                     seen = true;
                                                 }),
                                             1);
                               }
                           }),
              1);
}

// The modem window ("Inicjowanie modemu") of the tool bar's Modem belongs to the main window
// and has a fixed size.
TEST_F(DesktopTest, ModemWindowBelongsToTheMainWindow)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TAtModem modem{pty, nullptr};
    TComm64::SetPortsSetting(QStringLiteral("Com4"), pty.SlavePath());
    TPortRecord &m = Form1->ModemRS;
    m.SetName("Com4");
    TPortRecord::SetFieldText(m.Reset, 30, "ATZ");
    Form1->activateWindow();
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    FindAction(QStringLiteral("Modem1"))->trigger();
    ASSERT_TRUE(WaitFor([] { return FormModProc->isVisible() && FormModProc->windowHandle()->isExposed(); }))
        << messages.join("; ").toStdString();
    ExpectBelongs(FormModProc, Form1, QStringLiteral("modem-window"));
    const QString modemFixed = NotFixedSize(FormModProc);
    EXPECT_TRUE(modemFixed.isEmpty()) << modemFixed.toStdString();
    FormModProc->BitBtnNieClick();
    ASSERT_TRUE(WaitFor([] { return !FormModProc->isVisible(); }));
}

namespace {
struct TOnTopRow {
    const char *name;
    std::function<QWidget *()> open;  // shows the window (not modal) and returns it
    std::function<void(QWidget *)> close;
};
struct TBoxRow {
    const char *name;
    std::function<void()> raise;  // raises the box (or the command's boxes) and waits in them
};
}  // namespace

// Each of our windows that stays on top and is not modal is open, the main window is active
// and a box is raised: the box belongs to the stay-on-top window (Qt's transient parent and
// WM_TRANSIENT_FOR), the display stacks it above that window and no window of ours covers any
// of it, with the window manager (its stacking too) or without one. Left out: the login (modal:
// the box is then opened from it) and the splash screen (gone once the main window shows).
void DesktopTest::BoxesOverStayOnTopWindows(bool windowManager, XDesk::TConnection &x)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TAtModem modem{pty, nullptr};
    TComm64::SetPortsSetting(QStringLiteral("Com4"), pty.SlavePath());
    Form1->ModemRS.SetName("Com4");
    TPortRecord::SetFieldText(Form1->ModemRS.Reset, 30, "ATZ");
    const auto plain = [](QWidget *w) { return [w] { w->show(); return w; }; };
    const auto hide = [](QWidget *w) { w->close(); };
    const TOnTopRow windows[] = {
        {"modem-window",
         [] {
             FindAction(QStringLiteral("Modem1"))->trigger();
             return static_cast<QWidget *>(FormModProc);
         },
         [](QWidget *) { FormModProc->BitBtnNieClick(); }},
        {"new-device", plain(FormNowaCz), hide},
        {"level-chart", plain(FormLVLST), hide},
        {"keypad-kv10", plain(FormKeypad), hide},
        {"keypad-kv5", plain(FormKeypad5), hide},
        {"keypad-kv6", plain(FormKeypad6), hide},
        {"test-window", plain(FormTesty), hide},
        {"clock", plain(FormZegar), hide},
        {"troubles", plain(FormAwarie), hide},
        {"hex-table",
         [] {
             FindAction(QStringLiteral("ToolButton2"))->trigger();
             return static_cast<QWidget *>(FormTbl);
         },
         hide},
    };
    const TBoxRow boxes[] = {
        {"message", [] { T10Dlg::Message(QStringLiteral("Port: Com4 został odłączony - transmisję przerwano."), T10Dlg::Error, false); }},
        {"save-question",
         [] { T10Dlg::MessageYesNoCancel(QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?"), T10Dlg::Confirmation); }},
        {"open-command", [] { FindAction(QStringLiteral("Otwrz1"))->trigger(); }},
    };
    for (const TOnTopRow &r : windows) {
        SCOPED_TRACE(r.name);
        QWidget *w = r.open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(WaitFor([&] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }))
            << messages.join("; ").toStdString();
        for (const TBoxRow &b : boxes) {
            SCOPED_TRACE(b.name);
            // The user goes back to the main window and gives a command there (clicking
            // again if a loaded window manager let the first request go).
            const auto goBack = [&] {
                if (windowManager)
                    Form1->activateWindow();
                else
                    x.Focus(XDesk::TWindow(Form1->winId()));
            };
            goBack();
            QElapsedTimer asked;
            asked.start();
            ASSERT_TRUE(WaitFor([&] {
                if (Form1->isActiveWindow()) return true;
                if (asked.elapsed() > 1000) {
                    goBack();
                    asked.restart();
                }
                return false;
            }, 30000)) << "the main window never became active";
            ASSERT_TRUE(w->isVisible());
            TRealBoxes real(this);
            const int n = InsideModals(b.raise, [&](QWidget *box, int) {
                const QString t = NotTransientFor(box, w);
                EXPECT_TRUE(t.isEmpty()) << t.toStdString();
                EXPECT_TRUE(WaitFor([&] { return box->windowHandle() && box->windowHandle()->isExposed(); }))
                    << NameOf(box).toStdString() << ": never shown";
                EXPECT_TRUE(WaitFor([&] {
                    return DisplayStacksAbove(box, w) && (!windowManager || StackedAbove(box, w)) && Covering(box).isEmpty();
                })) << NameOf(box).toStdString() << " over " << NameOf(w).toStdString() << ": stacking "
                    << StackingOf({box, w, Form1}).toStdString() << "; covered by " << Covering(box).join("; ").toStdString()
                    << "; above on the display: " << DisplayStacksAbove(box, w);
                if (windowManager) Shot(QStringLiteral("desktop-over-%1-%2").arg(QLatin1String(r.name), QLatin1String(b.name)));
            });
            EXPECT_GE(n, 1) << messages.join("; ").toStdString();
        }
        r.close(w);
        ASSERT_TRUE(WaitFor([&] { return r.name == QLatin1String("hex-table") ? !FormTbl : !w->isVisible(); }));
    }
}

TEST_F(DesktopTest, BoxesComeAboveEveryStayOnTopWindow)
{
    XDesk::TConnection x;
    ASSERT_TRUE(x.Ok());
    BoxesOverStayOnTopWindows(true, x);
}

TEST_F(DesktopTest, BoxesComeAboveEveryStayOnTopWindowWithoutAWindowManager)
{
    XDesk::TConnection x;
    ASSERT_TRUE(x.Ok());
    DesktopSession::StopWindowManager();
    struct TRestart {
        ~TRestart()
        {
            std::string e;
            if (!DesktopSession::StartWindowManager(&e)) ADD_FAILURE() << "window manager: " << e;
        }
    } restart;
    BoxesOverStayOnTopWindows(false, x);
}

namespace {
struct TShownAgainRow {
    const char *name;
    QWidget *(*window)();
    std::function<void()> show;  // a command (a modal window waits in its loop) or a plain show
    bool modal;
};
}  // namespace

// Each window that can be shown a second time after other windows were made (the About box
// is the start-up splash, made before every other window): shown once and closed, then a window
// of ours made after it covers the screen, and the window shown again comes above that one,
// wholly visible, with the window manager (its stacking too) or without one. A box raised
// while the About box shows belongs to it and comes above it. Left out: the windows that show
// only with a link or a session (modem window, on-line end, LCD input, pager, connection
// wizard, print windows; the stay-on-top ones among them are in the table above).
void DesktopTest::WindowsShownAgain(bool windowManager)
{
    const auto plain = [](QWidget *w) { return [w] { w->show(); }; };
    const auto command = [](const char *action) { return [action] { FindAction(QString::fromLatin1(action))->trigger(); }; };
    const TShownAgainRow rows[] = {
        {"about-box", [] { return static_cast<QWidget *>(FormSplash); }, command("Oprogramie1"), true},
        {"password-change", [] { return static_cast<QWidget *>(FormHaslo); }, command("Zmianahasa1"), true},
        {"configuration", [] { return static_cast<QWidget *>(FormKonf); }, command("Konfiguracja2"), true},
        {"test-window", [] { return static_cast<QWidget *>(FormTesty); }, plain(FormTesty), false},
        {"keypad-kv10", [] { return static_cast<QWidget *>(FormKeypad); }, plain(FormKeypad), false},
        {"keypad-kv5", [] { return static_cast<QWidget *>(FormKeypad5); }, plain(FormKeypad5), false},
        {"keypad-kv6", [] { return static_cast<QWidget *>(FormKeypad6); }, plain(FormKeypad6), false},
        {"clock", [] { return static_cast<QWidget *>(FormZegar); }, plain(FormZegar), false},
        {"troubles", [] { return static_cast<QWidget *>(FormAwarie); }, plain(FormAwarie), false},
        {"new-device", [] { return static_cast<QWidget *>(FormNowaCz); }, plain(FormNowaCz), false},
        {"level-chart", [] { return static_cast<QWidget *>(FormLVLST); }, plain(FormLVLST), false},
    };
    for (const TShownAgainRow &r : rows) {
        SCOPED_TRACE(r.name);
        QWidget *w = r.window();
        ASSERT_NE(w, nullptr);
        // Shown once (the About box was, at the start) and hidden by the program, as a modal
        // form's end and the start-up hide their windows: the window stays made (a close
        // would unmake it, and its next show make a new one).
        const auto hideByProgram = [](QWidget *d) {
            if (auto *f = dynamic_cast<TForm *>(d); f && QApplication::activeModalWidget() == d)
                f->SetModalResult(mrCancel);
            else
                d->hide();
        };
        if (r.modal) {
            if (w != FormSplash) InsideModals(r.show, [&](QWidget *d, int) { hideByProgram(d); });
        } else {
            r.show();
            ASSERT_TRUE(WaitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
            hideByProgram(w);
        }
        ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }));
        ASSERT_NE(w->internalWinId(), 0u) << "the window was unmade";
        // A window made after it, over the whole screen.
        QWidget later;
        later.setObjectName(QStringLiteral("later"));
        later.setWindowTitle(QStringLiteral("later"));
        later.setGeometry(0, 0, ScreenW, ScreenH - 60);
        later.show();
        ASSERT_TRUE(WaitFor([&] { return later.windowHandle() && later.windowHandle()->isExposed(); }));
        const auto check = [&](QWidget *shown) {
            EXPECT_EQ(shown, w) << NameOf(shown).toStdString();
            EXPECT_TRUE(WaitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); })) << "never shown";
            EXPECT_TRUE(WaitFor([&] {
                return DisplayStacksAbove(w, &later) && (!windowManager || StackedAbove(w, &later)) && Covering(w).isEmpty();
            })) << NameOf(w).toStdString() << ": covered by " << Covering(w).join("; ").toStdString()
                << "; above the later window on the display: " << DisplayStacksAbove(w, &later);
            Shot(QStringLiteral("desktop-again-%1-%2").arg(QLatin1String(r.name), windowManager ? "wm" : "bare"));
        };
        if (r.modal) {
            TRealBoxes real(this);
            const int n = InsideModals(r.show, [&](QWidget *shown, int k) {
                if (k > 0) return;
                check(shown);
                if (shown != FormSplash) return;
                // A read's box while the About box shows.
                EXPECT_EQ(InsideModals([] { T10Dlg::Message(QStringLiteral("Centrala alarmowa nie odpowiada."), T10Dlg::Error, false); },
                                       [&](QWidget *box, int) {
                                           const QString t = NotTransientFor(box, FormSplash);
                                           EXPECT_TRUE(t.isEmpty()) << t.toStdString();
                                           EXPECT_TRUE(WaitFor([&] {
                                               return box->windowHandle() && box->windowHandle()->isExposed() &&
                                                      DisplayStacksAbove(box, FormSplash) && Covering(box).isEmpty();
                                           })) << "box over the About box: covered by " << Covering(box).join("; ").toStdString();
                                       }),
                          1);
            });
            EXPECT_GE(n, 1) << messages.join("; ").toStdString();
        } else {
            r.show();
            check(w);
            hideByProgram(w);
        }
        ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }));
    }
}

TEST_F(DesktopTest, WindowsShownAgainComeAboveTheWindowsMadeAfterThem)
{
    WindowsShownAgain(true);
}

TEST_F(DesktopTest, WindowsShownAgainComeAboveTheWindowsMadeAfterThemWithoutAWindowManager)
{
    DesktopSession::StopWindowManager();
    struct TRestart {
        ~TRestart()
        {
            std::string e;
            if (!DesktopSession::StartWindowManager(&e)) ADD_FAILURE() << "window manager: " << e;
        }
    } restart;
    WindowsShownAgain(false);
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
    // What the program makes beside itself by default (the data folder, modem.ini) goes here.
    DefaultDataParent = home.path();
    TFormModem::IniDir = home.path();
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
