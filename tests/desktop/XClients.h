// Another process's windows on the test display, seen through a connection of
// our own: which of them are mapped, and the end of that process's connection.
#pragma once
#include <QString>
#include <sys/types.h>

namespace XClients {
// True when a window of the process (by _NET_WM_PID) is viewable; with a
// title given, only a window of that title counts.
bool Viewable(pid_t pid, const QString &title = QString());
// Closes the process's X connection as a server that lost it would
// (KillClient on one of its windows). False when it has no window.
bool KillConnection(pid_t pid);
}
