/*
 * Carries a signal from its handler to the event loop through a socket pair. NoteSignal writes the
 * signal number as one byte, the notifier wakes the loop, and Deliver reads it and runs the
 * callback. The application object should exist before SetTermSignalHandler is called, as it
 * becomes the notifier's parent.
 */
#include "platform/TermSignals.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>

namespace {
int g_fds[2] = {-1, -1};
QSocketNotifier *g_notifier = nullptr;
std::function<void(int)> g_callback;

extern "C" void NoteSignal(int signo)
{
    const int saved = errno;
    const char b = char(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[1], &b, 1);
    errno = saved;
}

void Deliver()
{
    char b[16];
    const ssize_t n = ::read(g_fds[0], b, sizeof b);
    if (n <= 0 || !g_callback) return;
    // Runs a copy, so the callback may itself replace or clear the handler.
    const auto callback = g_callback;
    // Signals read together give one call, with the latest: 1 then 15 reports 15.
    callback(int(b[n - 1]));
}
}

void SetTermSignalHandler(std::function<void(int signo)> onSignal)
{
    g_callback = std::move(onSignal);
    if (!g_callback) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        return;
    }
    if (g_fds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
            g_fds[0] = g_fds[1] = -1;
            return;
        }
        g_notifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { Deliver(); });
    }
    struct sigaction sa {};
    sa.sa_handler = NoteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
