// Start-up of the program: the windows that live for the whole run.
#pragma once
#include <QString>
#include <QStringList>
#include "platform/QtTranslation.h"

// Creates the main window and then every window of the run, in their order;
// returns their instance names in the order they were created.
QStringList CreateStartupWindows();
// The program's start: the main window and the login's password dialog now,
// the other windows at the first turn of the event loop after the login box
// (or the main window) was painted, or at EnsureStartupWindows, whichever
// comes first (the login's end and a start without login call it).
void CreateLoginWindows();
void EnsureStartupWindows();
// Frees them again (tests; the program ends with them).
void DestroyStartupWindows();
// SIGTERM and SIGHUP (a log-out) end the program as its own close does.
void InstallEndSignals();
// The language module the installer selected for a program: the settings
// value named by the program's full path under "Software\Velmo\Locales" holds
// an extension; the module is the program's file with that extension
// ("<folder>/Tovra10.qm"). Empty when nothing is selected.
QString SelectedLanguageModule(const QString &programPath);
// The language of the run: loads the selected module when it is present and
// then Qt's own texts (buttons, file dialogs, print preview) in the same
// language: English when the module is in use, Polish otherwise. True when the
// English module is in use. Runs before the first text is fetched.
bool LoadProgramTranslations();

// The main block after the application object: checks, splash, the windows,
// the message loop. Returns the exit code; ends at once when the checks refuse.
int RunProgram();
