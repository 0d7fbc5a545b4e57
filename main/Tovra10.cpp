// The program's main block.
#include <cstring>
#include "platform/PrintServer.h"
#include "platform/TApplication.h"
#include "shell/Startup.h"

int main(int argc, char **argv)
{
    // The print server's helper: the program started by itself, nothing of Qt.
    if (argc > 1 && std::strcmp(argv[1], PrintServerHelperArg) == 0) return RunPrintServerHelper(argc, argv);
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TPrintServerQuestion::SetProgram(QCoreApplication::applicationFilePath());
    return RunProgram();
}
