/*
 * Holds the one host object that callers share and fill in.
 */
#include "wireless/WirelessHost.h"

TWirelessHost &WirelessHost()
{
    static TWirelessHost h;
    return h;
}
