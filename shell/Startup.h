// Start-up of the program: the windows that live for the whole run.
#pragma once
#include <QStringList>

// Creates the main window and then every window of the run, in their order;
// returns their instance names in the order they were created.
QStringList CreateStartupWindows();
// Frees them again (tests; the program ends with them).
void DestroyStartupWindows();
// SIGTERM and SIGHUP (a log-out) end the program as its own close does.
void InstallEndSignals();
// The main block after the application object: checks, splash, the windows,
// the message loop. Returns the exit code; ends at once when the checks refuse.
int RunProgram();
