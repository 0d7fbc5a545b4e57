// What the protocols, the session windows and the editors that talk to a
// device need of the main window's session control and of the events window.
// The shell fills both in at start-up; an empty member does nothing (no window).
#pragma once
#include <functional>
#include <QString>
#include "comm/PortRecord.h"
#include "core/UnitConst.h"
#include "core/WindowHost.h"

struct TSessionHost {
    std::function<void()> UpdateStatus;          // gauges and port text
    std::function<void()> StopTimeout, RestartTimeout;
    std::function<void(int ms)> SetTimeoutInterval;  // the response timer's interval
    std::function<int()> TimeoutInterval;            // the same; -1 without a window
    std::function<void()> ParityEven, ParityNone;    // line settings of the RS port
    std::function<void()> Line1200None, Line4800Even;
    std::function<TPortRecord *()> PortRS, ModemRS;  // the window's port records
    std::function<bool(TPortRecord &, bool showError)> OpenPort;
    std::function<void()> WriteToPanel;           // the window's "write to the panel" command
    // Before a device window's command: the RS-232 port is open, or opened
    // again now; otherwise the user is told and false comes back.
    std::function<bool()> PortRSReadyOrSay;
};
TSessionHost &SessionHost();
// The link's gauge at its end, shown by the host.
void GaugeFull();

// The host's PortRSReadyOrSay; false without a host.
inline bool PortRSReadyOrSay()
{
    return SessionHost().PortRSReadyOrSay && SessionHost().PortRSReadyOrSay();
}

enum class TStoreResult {
    Stored,   // the new events were merged into the file
    NoEvents, // the buffer's newest entry is empty or erased: nothing stored
    Failed    // the file could not be read or written: nothing changed
};

// The events window as a read of the event buffer reaches it.
struct TEventsHost {
    // Merges the read buffer into the event file and shows the file.
    std::function<TStoreResult(const QString &path, const TEventReadBuffer &buf, QString *message)> StoreAndShow;
    std::function<int()> NewestEventAddress;
    std::function<double(int n)> StoredEventValue;
};
TEventsHost &EventsHost();
