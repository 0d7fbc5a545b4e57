/*
 * Holds the one shared host, built on the first call.
 */
#include "core/WindowHost.h"

TWindowHost &WindowHost()
{
    static TWindowHost h;
    return h;
}
