// What the wireless windows need of the main window and of the test window;
// the shell fills it in at start-up, an empty member does nothing.
#pragma once
#include <functional>
#include <QString>
#include "core/WindowHost.h"

struct TWirelessHost {
    std::function<void(bool on)> RadioEditorItems;  // the radio receiver's menu items
    std::function<void(const QString &line)> TestLog;  // a line of the test window's second memo
};
TWirelessHost &WirelessHost();
