// The program's main block: checks, splash, the windows of the run, the loop.
#include <QMessageBox>
#include "core/Teksty.h"
#include "platform/TApplication.h"
#include "shell/ShellStubs.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!t10stub::StartupCheck(EditionCode())) return 0;
    TApplication::SetErrorReporter([](const QString &text) {
        t10stub::PlayWave(QStringLiteral("Ding"));
        QMessageBox::critical(Form1, TForm1::ProgramName(), text);
    });
    FormSplash = new TFormSplash();
    FormSplash->show();
    FormSplash->repaint();
    QCoreApplication::processEvents();
    CreateStartupWindows();
    Form1->show();
    const int rc = app.exec();
    DestroyStartupWindows();
    delete FormSplash;
    return rc;
}
