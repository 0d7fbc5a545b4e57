// The signals with which the system ends a program (SIGTERM, SIGHUP: a
// log-out, a shut-down) handed to the user-interface thread: the handler
// only notes the signal, the callback runs from the event loop.
#pragma once
#include <functional>

// Installs the handlers; a later call replaces the callback. Nullptr
// restores the default action of both signals.
void SetTermSignalHandler(std::function<void(int signo)> onSignal);
