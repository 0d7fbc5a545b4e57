// Before a device window's command: the RS-232 port is open, or opened again
// now; otherwise the user is told and false comes back.
#pragma once

bool PortRSReadyOrSay();
