/*
 * Runs a private virtual X display and a window manager for the desktop tests. Start launches
 * Xvfb, reads the display number it chose, sets DISPLAY and then starts openbox, returning once
 * the manager has taken the screen. Both processes are in one process group led by the display, so
 * a single signal reaches them. The manager alone can be stopped and started again while the
 * display keeps running. Stop ends both, and also runs at normal exit, while a fatal signal kills
 * the group at once.
 */
#include "tests/desktop/DesktopSession.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
volatile pid_t g_group = 0;  // the display's pid, leader of the group
pid_t g_server = 0;
pid_t g_wm = 0;
bool g_hooked = false;

void KillGroup(int sig)
{
    // The check matters: with g_group at 0 the call would signal the test program's own process
    // group.
    if (g_group > 0) kill(-g_group, sig);
}

// Kills the children, then restores the default action and raises the signal again, so the program
// still ends by that signal and its exit status shows it.
void OnFatalSignal(int sig)
{
    KillGroup(SIGKILL);
    g_group = 0;
    signal(sig, SIG_DFL);
    raise(sig);
}

void Hook()
{
    // Start may be called many times, but the exit handler and signal handlers are installed once.
    if (g_hooked) return;
    g_hooked = true;
    std::atexit([] { DesktopSession::Stop(); });
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        signal(sig, OnFatalSignal);
}

// In the child: dies with the test program, joins the group, runs argv.
[[noreturn]] void Exec(pid_t parent, pid_t group, const char *const argv[])
{
    // The parent check must come after this call. If the parent died before it, no death signal
    // would ever come, but getppid would already give another pid.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // Group 0 makes the child the leader of a new group named by its own pid; any other value
    // joins that group.
    setpgid(0, group);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        // Error output of the children is kept only when T10_DESKTOP_VERBOSE is set.
        if (!getenv("T10_DESKTOP_VERBOSE")) dup2(null, STDERR_FILENO);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    // _exit skips the exit handlers inherited from the test program. With plain exit, a failed
    // start of the window manager would run Stop in the child and end the display.
    _exit(127);
}

// Also reaps the process, so it gives true once for each child. The callers then set their pid to
// 0, because the system may reuse the number.
bool Exited(pid_t pid)
{
    int st = 0;
    return waitpid(pid, &st, WNOHANG) == pid;
}

// The window manager has taken the screen: the root window names its check window.
bool WindowManagerReady(xcb_connection_t *c, xcb_window_t root, xcb_atom_t check)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A window id is one 32-bit value, so 4 bytes mean the property is set. A missing property
    // gives length 0.
    const bool ready = r && xcb_get_property_value_length(r) == 4;
    free(r);
    return ready;
}

bool WaitForWindowManager(const std::string &display, std::string *error)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(20);
    xcb_connection_t *c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        // xcb_connect returns an object even when it fails, and that has to be released too.
        xcb_disconnect(c);
        *error = "cannot connect to display " + display;
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 0 asks the server to create the atom if it does not exist yet, so the id is valid before
    // the manager has set the property. The length leaves out the closing zero.
    xcb_intern_atom_reply_t *a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t check = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(a);
    bool ready = false;
    while (!(ready = WindowManagerReady(c, root, check))) {
        // Noticing an early end here avoids waiting the full 20 seconds for a manager that is
        // gone.
        if (Exited(g_wm)) {
            g_wm = 0;
            *error = "the window manager ended at its start";
            break;
        }
        if (clock::now() > deadline) {
            *error = "the window manager did not take the screen";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    xcb_disconnect(c);
    return ready;
}
}  // namespace

namespace DesktopSession {
// Returns true only when both display and window manager are ready. On failure it fills error,
// which must not be null, and stops whatever was already started.
bool Start(int width, int height, std::string *error)
{
    Hook();
    int fds[2];
    // Both ends close on exec, but the copy made by dup in the child does not, so Xvfb keeps just
    // that one.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    const pid_t self = getpid();
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    g_server = fork();
    if (g_server == 0) {
        // The display writes its number to this descriptor once it accepts clients.
        const int out = dup(fds[1]);
        const std::string fd = std::to_string(out);
        const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                              "-nolisten", "tcp", "-noreset", nullptr};
        Exec(self, 0, argv);
    }
    // The parent must close its write end. Otherwise the read below would never see the end of the
    // pipe if Xvfb failed to start, and would block.
    close(fds[1]);
    if (g_server < 0) {
        close(fds[0]);
        *error = std::strerror(errno);
        return false;
    }
    setpgid(g_server, g_server);  // also here: no race with the child's own call
    g_group = g_server;
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    // The pipe ended before a digit came, so the display did not start.
    if (number.empty()) {
        *error = "the virtual display did not start (package xvfb)";
        Stop();
        return false;
    }
    const std::string display = ":" + number;
    // Overwrites an inherited DISPLAY, so the window manager and later connections from this
    // program use the virtual one. A number of 99 gives :99.
    setenv("DISPLAY", display.c_str(), 1);
    if (!StartWindowManager(error)) {
        Stop();
        return false;
    }
    return true;
}

// Needs a running display, and can be used again after StopWindowManager. On failure it leaves the
// display running; Start calls Stop itself in that case.
bool StartWindowManager(std::string *error)
{
    if (g_group <= 0) {
        *error = "no display";
        return false;
    }
    const pid_t self = getpid();
    g_wm = fork();
    if (g_wm == 0) {
        const char *argv[] = {"openbox", "--sm-disable", nullptr};
        Exec(self, g_server, argv);
    }
    // Set in the parent as well as in the child, so the manager is in the group whichever runs
    // first.
    if (g_wm > 0) setpgid(g_wm, g_server);
    if (g_wm < 0 || !WaitForWindowManager(getenv("DISPLAY"), error)) {
        // Keeps the more exact message from WaitForWindowManager if there is one.
        if (error->empty()) *error = "the window manager did not start (package openbox)";
        return false;
    }
    return true;
}

void StopWindowManager()
{
    if (g_wm <= 0) return;
    // Signals the manager alone, not the group, so the display and its clients live on.
    kill(g_wm, SIGTERM);
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(5);
    while (!Exited(g_wm)) {
        if (clock::now() > deadline) {
            kill(g_wm, SIGKILL);
            // SIGKILL cannot be ignored, so a blocking wait is enough to reap the process.
            waitpid(g_wm, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    g_wm = 0;
    // The root still names the ended manager's check window: a new one is awaited by it.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (a) xcb_delete_property(c, root, a->atom);
        free(a);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: the deletion is done
    }
    xcb_disconnect(c);
}

void Stop()
{
    // Makes a second call harmless, such as the one at exit after a test has already stopped the
    // session.
    if (g_group <= 0) return;
    KillGroup(SIGTERM);
    using clock = std::chrono::steady_clock;
    // One deadline covers both processes. Past it the whole group is killed, and each child is
    // still waited for so that no zombie remains.
    const auto deadline = clock::now() + std::chrono::seconds(5);
    for (pid_t *p : {&g_wm, &g_server}) {
        while (*p > 0 && !Exited(*p)) {
            if (clock::now() > deadline) {
                KillGroup(SIGKILL);
                waitpid(*p, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        *p = 0;
    }
    g_group = 0;
}

pid_t ServerPid() { return g_server; }
pid_t WindowManagerPid() { return g_wm; }

// Gives the processor time a process has used, user and system together, in milliseconds, or -1 if
// the pid is not positive or its stat line cannot be read.
long long ProcessCpuMs(pid_t pid)
{
    if (pid <= 0) return -1;
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return -1;
    // The fields after the command name (which may hold spaces) start after ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the bracket and the space after it, so the text starts at field 3; the counter
    // therefore starts at 3 and fields 14 and 15 are the two times.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    // The times are in clock ticks. Multiplying first keeps the fraction: at 100 ticks a second,
    // 25 ticks give 25000 / 100 = 250, while dividing first would give 0.
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}
}  // namespace DesktopSession
