// Dialogs that wait on the serial link for what only the device can send (a panel's
// hello, its answer to the calls, a remote's code, a tamper report). When the link's
// port is lost, each one that shows is closed as its own cancel closes it, before the
// loss is reported: nothing is left waiting on a closed port.
#pragma once
#include <functional>

class QWidget;

// Registers a dialog for as long as it exists; close runs when the port is lost while
// the dialog shows (empty: the window's close, a dialog's reject).
void AddPortWait(QWidget *dialog, std::function<void()> close = {});
// Closes every registered dialog that shows (the link calls it when its port is lost).
void ClosePortWaits();
