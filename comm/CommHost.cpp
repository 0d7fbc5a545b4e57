/*
 * Holds both hosts as function-local statics, created empty on first use.
 */
#include "comm/CommHost.h"
#include "comm/SerialLink.h"

TSessionHost &SessionHost()
{
    static TSessionHost h;
    return h;
}

void GaugeFull()
{
    // Set before the host refreshes the gauges.
    SerialPort->G1.Position = SerialPort->G1.Max;
    CallHost(SessionHost().UpdateStatus);
}

TEventsHost &EventsHost()
{
    static TEventsHost h;
    return h;
}
