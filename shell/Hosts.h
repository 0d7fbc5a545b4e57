// Fills in what the layers below the shell reach of the main window, the events
// window and the test window. Each member looks for its window when called, so
// the hosts stay valid while windows come and go.
#pragma once

void InstallHosts();
