// The program's main block.
#include "platform/TApplication.h"
#include "shell/Startup.h"

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    // With this off, closing the last window does not quit.
    app.setQuitOnLastWindowClosed(false);
    return RunProgram();
}
