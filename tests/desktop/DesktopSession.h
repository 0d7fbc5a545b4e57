// A private X display with a window manager for the desktop tests: a virtual
// screen on a free display number and the window manager on it, both in one
// process group that ends with the test program however it ends.
#pragma once
#include <string>
#include <sys/types.h>

namespace DesktopSession {
// Starts the display (width x height x 24) and the window manager, waits until
// the window manager has taken the screen and sets DISPLAY. False with a reason.
bool Start(int width, int height, std::string *error);
// Ends both and waits for them (also run at exit and on a fatal signal).
void Stop();
// Ends the window manager alone (its windows stay mapped), and starts it again.
void StopWindowManager();
bool StartWindowManager(std::string *error);
// The display's and the window manager's process ids (0 when not running).
pid_t ServerPid();
pid_t WindowManagerPid();
// Processor time (user + system) of a process in milliseconds, -1 when unknown.
long long ProcessCpuMs(pid_t pid);
}
