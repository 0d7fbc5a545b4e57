#include "comm/CommHost.h"

TSessionHost &SessionHost()
{
    static TSessionHost h;
    return h;
}

TEventsHost &EventsHost()
{
    static TEventsHost h;
    return h;
}
